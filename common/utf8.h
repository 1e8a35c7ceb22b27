// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace common {

// What DecodeUtf8 gives for each ill-formed part of its input.
inline constexpr char32_t kIllFormed = 0xFFFFFFFF;

// The characters of UTF-8 text; each maximal ill-formed part (a lone continuation byte, a
// truncated or overlong sequence, a surrogate, past U+10FFFF) becomes one kIllFormed.
std::u32string DecodeUtf8(std::string_view utf8);

void AppendUtf8(std::string& out, char32_t character);

// The text as UTF-16, how the wire and the wide APIs carry texts; an ill-formed part becomes
// U+FFFD.
std::u16string Utf16(std::string_view utf8);

// The UTF-8 of `length` UTF-16 code units of any 16-bit type (char16_t, an ODBC driver's
// SQLWCHAR); a lone surrogate becomes U+FFFD.
template <typename Unit>
std::string Utf8(const Unit* units, std::size_t length) {
  static_assert(sizeof(Unit) == 2);
  const auto isLow = [](char32_t unit) { return unit >= 0xDC00 && unit < 0xE000; };
  std::string result;
  result.reserve(length);
  for (std::size_t at = 0; at < length; ++at) {
    char32_t character = static_cast<char16_t>(units[at]);
    if (character < 0x80) {
      result += static_cast<char>(character);
      continue;
    }
    if (character >= 0xD800 && character < 0xDC00 && at + 1 < length &&
        isLow(static_cast<char16_t>(units[at + 1]))) {
      character =
          0x10000 + ((character - 0xD800) << 10) + (static_cast<char16_t>(units[at + 1]) - 0xDC00u);
      ++at;
    } else if (character >= 0xD800 && character < 0xE000) {
      character = 0xFFFD;
    }
    AppendUtf8(result, character);
  }
  return result;
}

inline std::string Utf8(std::u16string_view utf16) {
  return Utf8(utf16.data(), utf16.size());
}

// The characters upper-cased as a case-insensitive collation and a Windows file system compare
// them: the ASCII and Latin-1 letters.
std::u32string CaseFolded(std::string_view utf8);

}  // namespace common
