// SPDX-License-Identifier: MIT
// What the console's converter is handed: whole lines and whole characters, never a character
// cut in two, whatever pieces the program writes.
#include "platform/os/utf8_line_buffer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using platform::os::CompleteUtf8Prefix;
using platform::os::Utf8LineBuffer;

TEST(Utf8LineBufferTest, AnUnfinishedCharacterWaitsForItsOtherBytes) {
  struct Case {
    std::string text;
    std::size_t complete;
  };
  const Case cases[] = {
      {"", 0},
      {"abc", 3},
      {"a\xC3", 1},             // ã cut after its lead byte
      {"a\xC3\xA3", 3},         // ã whole
      {"\xE2\x82", 0},          // € cut
      {"x\xE2\x82\xAC", 4},     // € whole
      {"\xF0\x9F\x98", 0},      // a four-byte character cut
      {"\xF0\x9F\x98\x80", 4},  // whole
      {"a\x80\x80\x80", 4},     // stray continuation bytes never wait
      {"a\xFF", 2},             // nor a byte that starts nothing
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompleteUtf8Prefix(c.text), c.complete) << testing::PrintToString(c.text);
  }
}

TEST(Utf8LineBufferTest, PassesWholeLinesAndOnAFlushWholeCharacters) {
  std::vector<std::string> pieces;
  {
    Utf8LineBuffer buffer([&](std::string_view piece) { pieces.emplace_back(piece); });
    std::ostream stream(&buffer);
    stream << "C\xC3\x93PIA";
    EXPECT_TRUE(pieces.empty()) << "no line break yet";
    stream << "_A\xC3\x87\xC3\x83O\nsegunda" << '\n' << "fim \xC3";
    stream.flush();
    stream << "\xA3";
  }
  const std::vector<std::string> expected = {"C\xC3\x93PIA_A\xC3\x87\xC3\x83O\n", "segunda\n",
                                             "fim ", "\xC3\xA3"};
  EXPECT_EQ(pieces, expected);
}

TEST(Utf8LineBufferTest, ALongLineGoesOutInPiecesOfWholeCharacters) {
  std::vector<std::string> pieces;
  Utf8LineBuffer buffer([&](std::string_view piece) { pieces.emplace_back(piece); });
  std::ostream stream(&buffer);
  std::string line;
  for (int i = 0; i < 50000; ++i) line += "\xC3\xA7";  // ç, 100000 bytes
  for (std::size_t at = 0; at < line.size(); at += 7) stream << line.substr(at, 7);
  stream.flush();
  ASSERT_GT(pieces.size(), 1u);
  std::string joined;
  for (const std::string& piece : pieces) {
    EXPECT_EQ(CompleteUtf8Prefix(piece), piece.size());
    EXPECT_EQ(piece.front(), '\xC3');
    joined += piece;
  }
  EXPECT_EQ(joined, line);
}

}  // namespace
