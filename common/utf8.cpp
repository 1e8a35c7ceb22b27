// SPDX-License-Identifier: MIT
#include "common/utf8.h"

#include <cstddef>
#include <optional>

namespace common {
namespace {

// Converts between UTF-8 bytes and code points. DecodeUtf8 calls DecodeAt until the position they
// share by reference reaches the end, and DecodeAt gets from ShapeOf the sequence length and the
// bounds of the second byte; later bytes take the full range 80 to BF. AppendUtf8 goes the other
// way, one character per call, and keeps what `out` already holds.
struct SequenceShape {
  std::size_t length;
  unsigned char secondLow;
  unsigned char secondHigh;
};

// The well-formed shapes by lead byte (Unicode table 3-7); nullopt for a byte that cannot lead.
std::optional<SequenceShape> ShapeOf(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return SequenceShape{2, 0x80, 0xBF};
  if (lead == 0xE0) return SequenceShape{3, 0xA0, 0xBF};
  // Tested ahead of the E1 to EF range, which also holds ED: the upper bound 9F is what keeps out
  // the surrogates D800 to DFFF.
  if (lead == 0xED) return SequenceShape{3, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return SequenceShape{3, 0x80, 0xBF};
  if (lead == 0xF0) return SequenceShape{4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return SequenceShape{4, 0x80, 0xBF};
  if (lead == 0xF4) return SequenceShape{4, 0x80, 0x8F};
  return std::nullopt;
}

// Decodes the character at `pos` and moves past it; an ill-formed sequence is consumed up to
// its first unexpected byte.
char32_t DecodeAt(std::string_view text, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos++]);
  if (lead < 0x80) return lead;
  const std::optional<SequenceShape> shape = ShapeOf(lead);
  if (!shape) return kIllFormed;
  // Keeps the payload bits of the lead: E2 with length 3 is masked by 0F to 2, and the bytes 82
  // and AC then make it 82 and 20AC.
  char32_t character = lead & (0xFF >> (shape->length + 1));
  for (std::size_t index = 1; index < shape->length; ++index) {
    if (pos >= text.size()) return kIllFormed;
    const auto next = static_cast<unsigned char>(text[pos]);
    const unsigned char low = index == 1 ? shape->secondLow : 0x80;
    const unsigned char high = index == 1 ? shape->secondHigh : 0xBF;
    // `pos` stays on the unexpected byte, so it is decoded afresh: E2 41 gives kIllFormed and then
    // A.
    if (next < low || next > high) return kIllFormed;
    character = (character << 6) | (next & 0x3F);
    ++pos;
  }
  return character;
}

}  // namespace

std::u32string DecodeUtf8(std::string_view utf8) {
  std::u32string characters;
  characters.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) characters += DecodeAt(utf8, pos);
  return characters;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::u16string Utf16(std::string_view utf8) {
  std::u16string text;
  for (char32_t c : DecodeUtf8(utf8)) {
    if (c == kIllFormed) c = 0xFFFD;
    if (c >= 0x10000) {
      c -= 0x10000;
      text.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      text.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      text.push_back(static_cast<char16_t>(c));
    }
  }
  return text;
}

std::u32string CaseFolded(std::string_view utf8) {
  std::u32string folded = DecodeUtf8(utf8);
  for (char32_t& c : folded) {
    if ((c >= U'a' && c <= U'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) c -= 0x20;
    if (c == 0xFF) c = 0x178;
  }
  return folded;
}

}  // namespace common
