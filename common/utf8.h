// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace common {

// What DecodeUtf8 gives for each ill-formed part of its input.
inline constexpr char32_t kIllFormed = 0xFFFFFFFF;

// The characters of UTF-8 text; each maximal ill-formed part (a lone continuation byte, a
// truncated or overlong sequence, a surrogate, past U+10FFFF) becomes one kIllFormed.
std::u32string DecodeUtf8(std::string_view utf8);

void AppendUtf8(std::string& out, char32_t character);

// The characters upper-cased as a case-insensitive collation and a Windows file system compare
// them: the ASCII and Latin-1 letters.
std::u32string CaseFolded(std::string_view utf8);

}  // namespace common
