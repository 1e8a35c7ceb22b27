// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// Windows only: its text conversions, between the system's wide text (UTF-16) and bytes in a
// code page (65001 for UTF-8). Without Qt, so that every executable may take them.
namespace platform::os::windows_text {

inline constexpr unsigned kUtf8 = 65001;

// Empty also when `flags` (MB_ERR_INVALID_CHARS) refuse the bytes.
std::wstring Wide(std::string_view bytes, unsigned codePage = kUtf8, unsigned long flags = 0);
// A character the code page lacks becomes its nearest look-alike or "?".
std::string Narrow(std::wstring_view wide, unsigned codePage = kUtf8);

}  // namespace platform::os::windows_text
