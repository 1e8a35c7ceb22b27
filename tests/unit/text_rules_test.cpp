// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/command_line.h"
#include "common/path.h"
#include "common/text.h"

namespace {

using common::PathStyle;

// Tables of inputs and expected results for the text helpers: trimming, upper-casing, replacing,
// and splitting paths and command lines. The table-driven tests loop over their rows and print the
// input when a check fails, so a row can be added without touching the loop. The path functions
// take the style as an argument, so Windows and POSIX rules are both checked on any platform.
struct TextCase {
  std::string input;
  std::string trimmed;
  bool blank;
  std::string upper;
};

TEST(TextRules, TrimBlankAndUpperCase) {
  // Trimming removes spaces and control characters such as \x01 and \x1f from the ends, but not
  // \x7f. Upper-casing never trims, and it leaves '`' and '{', the neighbours of 'a' and 'z' in
  // ASCII, as they are.
  const std::vector<TextCase> cases = {
      {"", "", true, ""},
      {"   ", "", true, "   "},
      {"\t\r\n\x01 x \x1f", "x", false, "\t\r\n\x01 X \x1f"},
      {" loja 1 ", "loja 1", false, " LOJA 1 "},
      {"vendas", "vendas", false, "VENDAS"},
      {"ação ç", "ação ç", false, "AçãO ç"},
      {"a\x7f", "a\x7f", false, "A\x7f"},
      {"z{}`@", "z{}`@", false, "Z{}`@"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(common::Trim(c.input), c.trimmed) << c.input;
    EXPECT_EQ(common::IsBlank(c.input), c.blank) << c.input;
    EXPECT_EQ(common::UpperCase(c.input), c.upper) << c.input;
  }
}

TEST(TextRules, UpperCasesOnlyAsciiCharacters) {
  EXPECT_EQ(common::UpperCase(U'a'), U'A');
  EXPECT_EQ(common::UpperCase(U'z'), U'Z');
  EXPECT_EQ(common::UpperCase(U'ç'), U'ç');
  EXPECT_EQ(common::UpperCase(U'1'), U'1');
  EXPECT_EQ(common::UpperCase(U'\r'), U'\r');
}

TEST(TextRules, ReplaceAllScansOnce) {
  EXPECT_EQ(common::ReplaceAll("a'b''c", "'", "''"), "a''b''''c");
  // Inserted text is not scanned again: each of the two signs is doubled once, giving four, where
  // rescanning would never end. An empty search text returns the input unchanged.
  EXPECT_EQ(common::ReplaceAll("%%", "%", "%%"), "%%%%");
  EXPECT_EQ(common::ReplaceAll("abc", "", "x"), "abc");
}

struct PathCase {
  PathStyle style;
  std::string path;
  std::string folder;
  std::string file;
};

TEST(TextRules, FolderOfPath) {
  // A single separator before the file name is dropped from the folder, but a root keeps it
  // ("C:\") and so does a doubled one. A drive colon also ends the folder. Windows splits at both
  // slashes; POSIX treats a backslash as an ordinary character.
  const std::vector<PathCase> cases = {
      {PathStyle::kWindows, "C:\\utilbd\\utilbd.exe", "C:\\utilbd", "utilbd.exe"},
      {PathStyle::kWindows, "C:\\utilbd.exe", "C:\\", "utilbd.exe"},
      {PathStyle::kWindows, "C:utilbd.exe", "C:", "utilbd.exe"},
      {PathStyle::kWindows, "\\utilbd.exe", "\\", "utilbd.exe"},
      {PathStyle::kWindows, "utilbd.exe", "", "utilbd.exe"},
      {PathStyle::kWindows, "D:\\copias\\\\x.bak", "D:\\copias\\\\", "x.bak"},
      {PathStyle::kWindows, "\\\\srv\\share\\x.bak", "\\\\srv\\share", "x.bak"},
      {PathStyle::kWindows, "D:/copias/x.bak", "D:/copias", "x.bak"},
      {PathStyle::kWindows, "D:\\copias\\", "D:\\copias", ""},
      {PathStyle::kPosix, "/opt/utilbd/utilbd", "/opt/utilbd", "utilbd"},
      {PathStyle::kPosix, "/utilbd", "/", "utilbd"},
      {PathStyle::kPosix, "utilbd", "", "utilbd"},
      {PathStyle::kPosix, "a//b", "a//", "b"},
      {PathStyle::kPosix, "C:\\x\\y.bak", "", "C:\\x\\y.bak"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(common::FolderOfPath(c.path, c.style), c.folder) << c.path;
    EXPECT_EQ(common::FileNameOfPath(c.path, c.style), c.file) << c.path;
  }
}

struct CommandLineCase {
  std::string commandLine;
  std::vector<std::string> arguments;
};

TEST(TextRules, SplitCommandLine) {
  // Spaces and control characters separate arguments outside quotes. Quotes are removed and may
  // open inside a word, so a"b c"d gives "ab cd". An empty pair still yields an argument, and an
  // unclosed quote runs to the end.
  const std::vector<CommandLineCase> cases = {
      {"", {}},
      {"   \t ", {}},
      {"utilbd.exe", {"utilbd.exe"}},
      {"utilbd.exe C:\\copias\\vendas.bak", {"utilbd.exe", "C:\\copias\\vendas.bak"}},
      {"utilbd.exe C:\\Meus Backups\\v.bak", {"utilbd.exe", "C:\\Meus", "Backups\\v.bak"}},
      {"utilbd.exe \"C:\\Meus Backups\\v.bak\"", {"utilbd.exe", "C:\\Meus Backups\\v.bak"}},
      {"utilbd.exe \"   \"", {"utilbd.exe", "   "}},
      {"a\"b c\"d e", {"ab cd", "e"}},
      {"a \"\" b", {"a", "", "b"}},
      {"a\t\x01\x1f b", {"a", "b"}},
      {"\"unterminated arg", {"unterminated arg"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(common::SplitCommandLine(c.commandLine), c.arguments) << c.commandLine;
  }
}

}  // namespace
