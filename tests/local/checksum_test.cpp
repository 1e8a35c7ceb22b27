// SPDX-License-Identifier: MIT
// The backup format's checksum, pinned: its values are part of every backup file written, so
// any change to it must fail here before it makes earlier files unreadable.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/local/storage/checksum.h"

namespace {

using platform::local::Checksum;

TEST(ChecksumTest, GivesTheFormatsValuesForEveryShortLengthAndALongInput) {
  // Lengths 0 to 40 of the same bytes, seed 0: every path through the words and the tail.
  constexpr std::array<std::uint64_t, 41> kExpected = {
      0xEF46DB3751D8E999ULL, 0xF592C0C7639C4CB6ULL, 0x78F1AE91E3B05E99ULL, 0x22C08528601D4F27ULL,
      0x1B94F21764709671ULL, 0x3127F53FB5DEDA3FULL, 0xD489846127C18B98ULL, 0x1F15A27194250E0EULL,
      0x57CB2B7521F3E21AULL, 0xC3F1D09775257B66ULL, 0x920F407F474903FFULL, 0x1BEF4539443A2D5AULL,
      0x835C01A114845850ULL, 0xE7A043AE49D7FFD9ULL, 0xB07E9FEF84788C99ULL, 0xD5E545F4B716A74AULL,
      0xC6843CEF99721174ULL, 0xF72E5E622B272AD6ULL, 0xADE42C5775A43C96ULL, 0xC3BDAB4626258CEAULL,
      0x88DB4A021FA21C10ULL, 0x33E2EFBEF18478D0ULL, 0x9EE9800BA5DBBCFDULL, 0x18544AB94C45191FULL,
      0xFA2D58B357E1565EULL, 0x8ADEFB8C854B47A5ULL, 0x2B085F5F9DA33210ULL, 0x87B80516E95CBBBCULL,
      0xF9B284E3ADA1D8B1ULL, 0x2CC3FB289A61BC6EULL, 0x7C5BF48DAFF6F5BFULL, 0x006A4FAE4D5D10F5ULL,
      0xCC6B8AAADA790B2DULL, 0x35EC49850475A832ULL, 0xF56A57787FD5FE4EULL, 0x59DE01E65B64555BULL,
      0x289037CC3FD9F2BAULL, 0x1BE148659FE41593ULL, 0x1BEF5E288A2A6475ULL, 0xEB3AC376C54CDE37ULL,
      0x3B21ED23EEA85C2DULL,
  };
  std::string bytes;
  for (int i = 0; i < 40; ++i) bytes += static_cast<char>(i * 37 + 11);
  for (std::size_t length = 0; length < kExpected.size(); ++length) {
    EXPECT_EQ(Checksum(bytes.data(), length, 0), kExpected[length]) << "length " << length;
  }
  std::string longer(100003, '\0');
  for (std::size_t i = 0; i < longer.size(); ++i) {
    longer[i] = static_cast<char>((i * 2654435761u) >> 13);
  }
  EXPECT_EQ(Checksum(longer.data(), longer.size(), 0x123456789ULL), 0x030FB6771377C9A5ULL);
  // The seed binds a block to its place.
  EXPECT_NE(Checksum(longer.data(), longer.size(), 0x12345678AULL), 0x030FB6771377C9A5ULL);
}

}  // namespace
