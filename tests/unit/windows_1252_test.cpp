#include "common/windows_1252.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ConversionCase {
  std::string utf8;
  std::string expected;
};

class Utf8ToWindows1252Test : public testing::TestWithParam<ConversionCase> {};

TEST_P(Utf8ToWindows1252Test, Converts) {
  EXPECT_EQ(common::Utf8ToWindows1252(GetParam().utf8), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ToWindows1252Test,
    testing::Values(
        ConversionCase{"OSQL -E -Q \"BACKUP\"\r\n", "OSQL -E -Q \"BACKUP\"\r\n"},
        ConversionCase{std::string("a\0b", 3), std::string("a\0b", 3)},
        ConversionCase{"Ação çÇ ãÃ é ÿ", "A\xE7\xE3o \xE7\xC7 \xE3\xC3 \xE9 \xFF"},
        ConversionCase{"\u00A0\u00A9", "\xA0\xA9"},
        // The specials of 0x80 to 0x9F, the first and the last among them.
        ConversionCase{"€ œ Œ ‚ “” – — ™ Ÿ ž",
                       "\x80 \x9C \x8C \x82 \x93\x94 \x96 \x97 \x99 \x9F \x9E"},
        // Outside the code page: a Latin letter, a CJK one, an emoji, C1 controls.
        ConversionCase{"ł中😀\u0081\u0080", "?????"},
        // Ill-formed UTF-8: a lone continuation, a truncated sequence, an overlong form,
        // a surrogate, a byte that never occurs, past U+10FFFF; each maximal bad part is one "?".
        ConversionCase{"a\x80z", "a?z"}, ConversionCase{"a\xE2\x82z", "a?z"},
        ConversionCase{"\xE2\x82", "?"}, ConversionCase{"\xC0\xAF", "??"},
        ConversionCase{"\xED\xA0\x80", "???"}, ConversionCase{"\xFF", "?"},
        ConversionCase{"\xF4\x90\x80\x80", "????"}, ConversionCase{"", ""}));

TEST(Windows1252Test, ConvertsEveryByteToUtf8) {
  EXPECT_EQ(common::Windows1252ToUtf8("Importa\xe7\xe3o \x80 \x93x\x94 \x81"),
            "Importação € “x” \xc2\x81");
  EXPECT_EQ(common::Windows1252ToUtf8("plain\r\n"), "plain\r\n");
}

}  // namespace
