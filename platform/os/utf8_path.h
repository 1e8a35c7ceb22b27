// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>

namespace platform::os {

// Our paths are UTF-8 on every platform; std::filesystem takes them as such through char8_t.
inline std::filesystem::path Utf8Path(const std::string& path) {
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

// The inverse of Utf8Path: on Windows path::string() would give the ANSI code page.
inline std::string Utf8String(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace platform::os
