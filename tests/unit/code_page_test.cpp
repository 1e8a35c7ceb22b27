// SPDX-License-Identifier: MIT
#include "common/code_page.h"
#include "common/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using common::CodePage;

// Checks the conversion between UTF-8 and the code pages 437, 850 and 1252 in both directions. The
// tables of cases pair a text with its expected bytes, or with the first character that the page
// cannot hold. CodePage::Numbered supplies the page under test and throws for a number it does not
// support. Decode and Encode have to be exact inverses, and Encode gives no result rather than a
// substitute character.
TEST(CodePageTest, EveryByteRoundTripsThroughUtf8) {
  for (const int number : {437, 850, 1252}) {
    const CodePage codePage = CodePage::Numbered(number);
    std::string bytes;
    // The counter is an int because an eight-bit one would wrap before reaching 256. The zero byte
    // is part of the text too.
    for (int byte = 0; byte < 256; ++byte) bytes += static_cast<char>(byte);
    const std::string utf8 = codePage.Decode(bytes);
    EXPECT_EQ(codePage.Encode(utf8), bytes) << number;
  }
}

struct ConversionCase {
  int codePage;
  std::string utf8;
  std::string bytes;
};

TEST(CodePageTest, ConvertsByTheCodePagesOwnTable) {
  // The lengths are given for "a\0b" because a plain literal would end at the zero. Some literals
  // are split because a hex escape swallows following hex digits: "\x87" directly before "a" would
  // be read as one longer number.
  const ConversionCase cases[] = {
      {850, "OSQL -E -Q \"BACKUP\"\r\n", "OSQL -E -Q \"BACKUP\"\r\n"},
      {850, std::string("a\0b", 3), std::string("a\0b", 3)},
      // The path and the word that came out as "D'-vila" and "atpo" when written in 1252.
      {850, "D'Ávila ação", "D'\xB5vila a\x87\xC6o"},
      {850, "Açaí AÇAÍ ÿ ø",
       "A\x87"
       "a\xA1 A\x80"
       "A\xD6 \x98 \x9B"},
      {437, "Açúcar çÇ é ñ ß",
       "A\x87\xA3"
       "car \x87\x80 \x82 \xA4 \xE1"},
      {437, "α ░ ²", "\xE0 \xB0 \xFD"},
      {1252, "Ação çÇ ãÃ é ÿ", "A\xE7\xE3o \xE7\xC7 \xE3\xC3 \xE9 \xFF"},
      {1252, "€ œ Œ ‚ “” – — ™ Ÿ ž", "\x80 \x9C \x8C \x82 \x93\x94 \x96 \x97 \x99 \x9F \x9E"},
      {1252, "\u0081\u009D", "\x81\x9D"},
  };
  for (const auto& c : cases) {
    const CodePage codePage = CodePage::Numbered(c.codePage);
    EXPECT_EQ(codePage.Encode(c.utf8), c.bytes) << c.codePage << " " << c.utf8;
    EXPECT_EQ(codePage.Decode(c.bytes), c.utf8) << c.codePage << " " << c.utf8;
  }
}

// The field first is what FirstUnheld has to report: the character itself, or kIllFormed where the
// bytes are not UTF-8.
struct UnheldCase {
  int codePage;
  std::string utf8;
  char32_t first;
};

TEST(CodePageTest, ACharacterTheCodePageLacksIsNeverReplaced) {
  // Position matters: in "Ação" code page 437 holds "ç" but not "ã", so "ã" is reported. U+0081 is
  // refused by 850, although 1252 maps it to the byte 0x81.
  const UnheldCase cases[] = {
      {850, "x€y", U'€'},
      {850, "Ãł", U'ł'},
      {437, "Ação", U'ã'},
      {437, "ÁB", U'Á'},
      {1252, "ł中", U'ł'},
      {1252, "a😀", U'😀'},
      {850, "\u0081", 0x81},
      {1252, "α", U'α'},
      // Ill-formed UTF-8: a lone continuation byte, a truncated sequence, a surrogate.
      {850, "a\x80z", common::kIllFormed},
      {850, "a\xE2\x82", common::kIllFormed},
      {1252, "\xED\xA0\x80", common::kIllFormed},
  };
  for (const auto& c : cases) {
    const CodePage codePage = CodePage::Numbered(c.codePage);
    EXPECT_EQ(codePage.FirstUnheld(c.utf8), c.first) << c.codePage << " " << c.utf8;
    // One unheld character makes the whole text fail, even if the rest could be converted.
    EXPECT_EQ(codePage.Encode(c.utf8), std::nullopt) << c.codePage << " " << c.utf8;
  }
  EXPECT_EQ(CodePage::Numbered(850).FirstUnheld("Área de Trabalho"), std::nullopt);
}

TEST(CodePageTest, LettersAreThoseTheCodePageHolds) {
  const CodePage cp850 = CodePage::Numbered(850);
  const CodePage cp437 = CodePage::Numbered(437);
  const CodePage cp1252 = CodePage::Numbered(1252);
  for (const char32_t letter : {U'a', U'Z', U'Ç', U'ã', U'Í', U'ß', U'ª', U'µ'}) {
    EXPECT_TRUE(cp850.HoldsLetter(letter)) << static_cast<unsigned>(letter);
  }
  // Being in the page is not enough, since 850 holds "½" and "×" but they are no letters. Being a
  // letter is not enough either, since 850 lacks "ł".
  for (const char32_t other : {U'1', U'_', U'£', U'½', U'░', U'×', U'¿', U'ł'}) {
    EXPECT_FALSE(cp850.HoldsLetter(other)) << static_cast<unsigned>(other);
  }
  EXPECT_FALSE(cp437.HoldsLetter(U'ã')) << "not in 437 at all";
  EXPECT_TRUE(cp437.HoldsLetter(U'α'));
  EXPECT_FALSE(cp850.HoldsLetter(U'α'));
  EXPECT_TRUE(cp1252.HoldsLetter(U'Š'));
  EXPECT_FALSE(cp1252.HoldsLetter(U'€'));
}

TEST(CodePageTest, AnUnsupportedNumberIsAnErrorNamingIt) {
  for (const int number : {0, 65001, 866, -850}) {
    // Reaching ADD_FAILURE means that nothing was thrown. The message must contain the number with
    // its sign, as in "-850".
    try {
      CodePage::Numbered(number);
      ADD_FAILURE() << number;
    } catch (const common::CodePageError& error) {
      EXPECT_NE(std::string(error.what()).find(std::to_string(number)), std::string::npos);
    }
  }
}

}  // namespace
