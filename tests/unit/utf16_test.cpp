// SPDX-License-Identifier: MIT
#include "common/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Utf16Case {
  std::string utf8;
  std::u16string utf16;
};

TEST(Utf16Test, WellFormedTextRoundTrips) {
  const Utf16Case cases[] = {
      {"", u""},
      {"VELMORA", u"VELMORA"},
      {"Cópia de segurança", u"C\u00F3pia de seguran\u00E7a"},
      {"\xE2\x82\xAC", u"\u20AC"},
      {"a\xF0\x9F\x98\x80z", u"a\xD83D\xDE00z"},  // outside the BMP: a surrogate pair
  };
  for (const Utf16Case& c : cases) {
    EXPECT_EQ(common::Utf16(c.utf8), c.utf16) << c.utf8;
    EXPECT_EQ(common::Utf8(c.utf16), c.utf8) << c.utf8;
  }
}

TEST(Utf16Test, IllFormedPartsBecomeTheReplacementCharacter) {
  EXPECT_EQ(common::Utf16("a\xFF"
                          "b"),
            u"a\uFFFDb");
  EXPECT_EQ(common::Utf16("\xE2\x82"), u"\uFFFD");
  const Utf16Case lone[] = {
      {"a\xEF\xBF\xBD"
       "b",
       u"a\xD83D"
       u"b"},                       // a high surrogate with no low one after it
      {"\xEF\xBF\xBD", u"\xDE00"},  // a low surrogate alone
      {"\xEF\xBF\xBD", u"\xD83D"},  // a high surrogate at the end
  };
  for (const Utf16Case& c : lone) {
    EXPECT_EQ(common::Utf8(c.utf16), c.utf8);
  }
}

TEST(Utf16Test, ReadsUnitsOfAnySixteenBitType) {
  const std::vector<std::uint16_t> units = {u'O', 0x00E7, 0xD83D, 0xDE00};
  EXPECT_EQ(common::Utf8(units.data(), units.size()), "O\xC3\xA7\xF0\x9F\x98\x80");
  EXPECT_EQ(common::Utf8(units.data(), 3), "O\xC3\xA7\xEF\xBF\xBD");  // a pair cut in half
}

}  // namespace
