// SPDX-License-Identifier: MIT
#include "common/code_page.h"

#include <algorithm>

#include "common/utf8.h"

namespace common {

// Converts between UTF-8 text and a single-byte code page, refusing what the page cannot hold.
// Numbered picks the table of 128 characters for the bytes from 0x80 up. ByteOf searches that
// table on behalf of Holds, FirstUnheld and Encode, while Decode indexes it directly. A CodePage
// keeps only a pointer to its table, so copies share it.
CodePage CodePage::Numbered(int number) {
  switch (number) {
    case 437:
      return CodePage(number, code_page_tables::k437);
    case 850:
      return CodePage(number, code_page_tables::k850);
    case 1252:
      return CodePage(number, code_page_tables::k1252);
    default:
      throw CodePageError("A página de código " + std::to_string(number) +
                          " não é suportada (use 437, 850 ou 1252).");
  }
}

std::optional<char> CodePage::ByteOf(char32_t character) const {
  if (character < 0x80) return static_cast<char>(character);
  const auto found = std::find(upperHalf_->begin(), upperHalf_->end(), character);
  if (found == upperHalf_->end()) return std::nullopt;
  // The position in the table is the byte less 0x80: a character at position 5 becomes 0x85.
  return static_cast<char>(0x80 + (found - upperHalf_->begin()));
}

bool CodePage::Holds(char32_t character) const {
  return ByteOf(character).has_value();
}

bool CodePage::HoldsLetter(char32_t character) const {
  if ((character >= U'A' && character <= U'Z') || (character >= U'a' && character <= U'z')) {
    return true;
  }
  // kLetters is one list for all the pages, so the page itself must hold the character too;
  // binary_search needs that list in ascending order.
  return character >= 0x80 && Holds(character) &&
         std::binary_search(code_page_tables::kLetters.begin(), code_page_tables::kLetters.end(),
                            character);
}

std::optional<char32_t> CodePage::FirstUnheld(std::string_view utf8) const {
  for (const char32_t character : DecodeUtf8(utf8)) {
    if (!Holds(character)) return character;
  }
  return std::nullopt;
}

std::optional<std::string> CodePage::Encode(std::string_view utf8) const {
  std::string bytes;
  bytes.reserve(utf8.size());
  for (const char32_t character : DecodeUtf8(utf8)) {
    const std::optional<char> byte = ByteOf(character);
    // One character without a byte discards the whole result, so the caller never receives part of
    // a text.
    if (!byte) return std::nullopt;
    bytes += *byte;
  }
  return bytes;
}

std::string CodePage::Decode(std::string_view bytes) const {
  std::string utf8;
  utf8.reserve(bytes.size());
  for (const char byte : bytes) {
    // Where char is signed, 0x85 would be negative and pass for ASCII below; the cast makes it
    // 133, index 5 of the table.
    const auto code = static_cast<unsigned char>(byte);
    AppendUtf8(utf8, code < 0x80 ? char32_t{code} : (*upperHalf_)[code - 0x80]);
  }
  return utf8;
}

}  // namespace common
