// SPDX-License-Identifier: MIT
#include "platform/local/server/log_text.h"

#include <cstdio>

namespace platform::local {
namespace {

// The length of the well-formed UTF-8 sequence at `at` and its code point; 0 when ill-formed.
std::size_t Sequence(const std::string& text, std::size_t at, char32_t& c) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  // C0 and C1 could only begin overlong pairs, and F5 and above only code points past 10FFFF, so
  // they give 0, as does a stray continuation byte (80 to BF).
  const std::size_t length = lead < 0x80                   ? 1
                             : lead >= 0xC2 && lead < 0xE0 ? 2
                             : lead >= 0xE0 && lead < 0xF0 ? 3
                             : lead >= 0xF0 && lead < 0xF5 ? 4
                                                           : 0;
  if (length == 0 || at + length > text.size()) return 0;
  // The shifted mask keeps the lead's payload bits: 1F, 0F or 07 for two, three or four bytes. C3
  // A9 gives 3, then 3 << 6 | 29 = E9.
  c = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (byte(i) & 0x3F);
  }
  // The lead test has already excluded overlong pairs; E0 80 AF, which decodes to 2F, is refused
  // here.
  const bool overlong = (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
  if (overlong || (c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) return 0;
  return length;
}

bool IsControl(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

}  // namespace

std::string EscapedForLog(const std::string& text) {
  std::string escaped;
  for (std::size_t at = 0; at < text.size();) {
    char32_t c = 0;
    const std::size_t length = Sequence(text, at, c);
    char code[12];
    if (length == 0 || c < 0x20 || c == 0x7F) {
      std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned char>(text[at]));
      escaped += code;
      at += 1;
    } else if (IsControl(c)) {
      std::snprintf(code, sizeof code, "\\u%04X", static_cast<unsigned>(c));
      escaped += code;
      at += length;
    } else {
      escaped.append(text, at, length);
      at += length;
    }
  }
  return escaped;
}

}  // namespace platform::local
