#pragma once

#include <filesystem>
#include <string>

namespace platform::os {

// Our paths are UTF-8 on every platform; std::filesystem takes them as such through char8_t.
inline std::filesystem::path Utf8Path(const std::string& path) {
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

}  // namespace platform::os
