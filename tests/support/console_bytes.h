// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#ifdef _WIN32
#include <windows.h>

#include "common/code_page.h"
#endif

// The bytes a tool writes to, and reads from, a pipe when a person's console is behind it: on
// Windows in the OEM code page (a child on pipes has no console of its own), elsewhere UTF-8.
namespace test {

#ifdef _WIN32
inline common::CodePage ConsoleCodePage() {
  return common::CodePage::Numbered(static_cast<int>(::GetOEMCP()));
}

inline std::string FromConsoleBytes(std::string_view bytes) {
  return ConsoleCodePage().Decode(bytes);
}

// Fails loudly for a character the code page lacks: a test would otherwise send "?".
inline std::string ToConsoleBytes(std::string_view utf8) {
  return ConsoleCodePage().Encode(utf8).value();
}
#else
inline std::string FromConsoleBytes(std::string_view bytes) {
  return std::string(bytes);
}

inline std::string ToConsoleBytes(std::string_view utf8) {
  return std::string(utf8);
}
#endif

}  // namespace test
