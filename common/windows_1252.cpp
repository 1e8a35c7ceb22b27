/*
 * Converts text between UTF-8 and Windows-1252 through code points. Utf8ToWindows1252 feeds each
 * result of DecodeAt to ToByte, which gives exactly one byte; Windows1252ToUtf8 feeds each result
 * of FromByte to AppendUtf8, which writes one to three. Both directions read kSpecials, where
 * position n stands for byte 0x80 + n, so its order is part of the conversion.
 */
#include "common/windows_1252.h"

#include <array>
#include <cstddef>
#include <optional>

namespace common {
namespace {

// Lies outside the ranges and table entries ToByte accepts, so an ill-formed sequence ends as "?"
// without a test of its own.
constexpr char32_t kInvalid = 0xFFFFFFFF;

// The characters of bytes 0x80 to 0x9F; 0 where the code page leaves the byte undefined.
constexpr std::array<char32_t, 32> kSpecials{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The length counts the lead byte. The bounds of the second byte, with the leads ShapeOf refuses,
// keep out overlong forms, surrogates and values past U+10FFFF.
struct SequenceShape {
  std::size_t length;
  unsigned char secondLow;
  unsigned char secondHigh;
};

// The well-formed shapes by lead byte (Unicode table 3-7); nullopt for a byte that cannot lead.
std::optional<SequenceShape> ShapeOf(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return SequenceShape{2, 0x80, 0xBF};
  if (lead == 0xE0) return SequenceShape{3, 0xA0, 0xBF};
  if (lead == 0xED) return SequenceShape{3, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return SequenceShape{3, 0x80, 0xBF};
  if (lead == 0xF0) return SequenceShape{4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return SequenceShape{4, 0x80, 0xBF};
  if (lead == 0xF4) return SequenceShape{4, 0x80, 0x8F};
  return std::nullopt;
}

// Decodes the character at `pos` and moves past it; an ill-formed sequence is consumed up to
// its first unexpected byte and gives kInvalid.
char32_t DecodeAt(std::string_view text, std::size_t& pos) {
  // Plain char may be signed; without the cast a lead such as E2 would be negative and pass the
  // ASCII test below.
  const auto lead = static_cast<unsigned char>(text[pos++]);
  if (lead < 0x80) return lead;
  const std::optional<SequenceShape> shape = ShapeOf(lead);
  if (!shape) return kInvalid;
  char32_t character = lead & (0xFF >> (shape->length + 1));
  for (std::size_t index = 1; index < shape->length; ++index) {
    if (pos >= text.size()) return kInvalid;
    const auto next = static_cast<unsigned char>(text[pos]);
    const unsigned char low = index == 1 ? shape->secondLow : 0x80;
    const unsigned char high = index == 1 ? shape->secondHigh : 0xBF;
    if (next < low || next > high) return kInvalid;
    character = (character << 6) | (next & 0x3F);
    ++pos;
  }
  return character;
}

// U+2019 is entry 18 of kSpecials and so becomes byte 0x92, while U+00E9 keeps its number.
char ToByte(char32_t character) {
  if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) {
    return static_cast<char>(character);
  }
  for (std::size_t index = 0; index < kSpecials.size(); ++index) {
    if (kSpecials[index] != 0 && kSpecials[index] == character) {
      return static_cast<char>(0x80 + index);
    }
  }
  return '?';
}

char32_t FromByte(unsigned char byte) {
  if (byte < 0x80 || byte > 0x9F) return byte;
  const char32_t special = kSpecials[byte - 0x80];
  // An undefined byte does not survive a round trip: 0x81 becomes U+0081, for which ToByte gives
  // "?".
  return special != 0 ? special : byte;
}

// Needs no four-byte form, since FromByte gives nothing above U+2122. The euro sign, 0x20AC, comes
// out as E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string Utf8ToWindows1252(std::string_view utf8) {
  std::string result;
  result.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) result += ToByte(DecodeAt(utf8, pos));
  return result;
}

std::string Windows1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char byte : text) AppendUtf8(out, FromByte(static_cast<unsigned char>(byte)));
  return out;
}

}  // namespace common
