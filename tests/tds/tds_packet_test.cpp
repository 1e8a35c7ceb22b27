// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstring>

#include "platform/local/tds/tds_packet.h"
#include "tests/tds/hex.h"

namespace platform::local::tds {
namespace {

// Reads from `bytes` as a socket would deliver them.
ReadExactly ReaderOf(const Bytes& bytes, std::size_t& at) {
  return [&bytes, &at](std::uint8_t* data, std::size_t size) {
    if (at + size > bytes.size()) throw std::runtime_error("end of input");
    std::memcpy(data, bytes.data() + at, size);
    at += size;
  };
}

TEST(PacketBytes, AReplyIsCutIntoNumberedPacketsTheLastMarkedAsTheEnd) {
  const std::vector<Bytes> packets =
      SplitIntoPackets(PacketType::kTabularResult, FromHex("0102030405060708090A"), 16);
  ASSERT_EQ(packets.size(), 2u);
  EXPECT_EQ(ToHex(packets[0]), ToHex(FromHex("04 00 0010 0000 01 00 0102030405060708")));
  EXPECT_EQ(ToHex(packets[1]), ToHex(FromHex("04 01 000A 0000 02 00 090A")));
}

TEST(PacketBytes, HeadersCarryTheServerProcessIdAndARangeEndsItsOwnMessage) {
  const Bytes payload = FromHex("0102030405060708090A");
  const std::vector<Bytes> packets =
      SplitIntoPackets(PacketType::kTabularResult, payload, 512, {0x0033, 7}, 3, 5);
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(ToHex(packets[0]), ToHex(FromHex("04 01 000A 0033 07 00 0405")));
}

// What goes out in one write: the packets back to back; a range short of the message's end
// can leave it open for the next write.
TEST(PacketBytes, JoinedPacketsLieBackToBackAndCanLeaveTheMessageOpen) {
  const Bytes payload = FromHex("0102030405060708090A");
  EXPECT_EQ(ToHex(JoinedPackets(PacketType::kTabularResult, payload, 16)),
            ToHex(FromHex("04 00 0010 0000 01 00 0102030405060708 04 01 000A 0000 02 00 090A")));
  EXPECT_EQ(
      ToHex(JoinedPackets(PacketType::kTabularResult, payload, 12, {0x0033, 0xFF}, 2, 7, false)),
      ToHex(FromHex("04 00 000C 0033 FF 00 03040506 04 00 0009 0033 00 00 07")));
}

TEST(PacketBytes, AMessageIsJoinedFromItsPackets) {
  const Bytes input = FromHex("01 00 000A 0000 01 00 4100  01 01 000A 0000 02 00 4200");
  std::size_t at = 0;
  const Message message = ReadMessage(ReaderOf(input, at), 100);
  EXPECT_EQ(message.type, 1);
  EXPECT_EQ(ToHex(message.payload), ToHex(FromHex("4100 4200")));
  EXPECT_EQ(at, input.size());
}

TEST(PacketBytes, LyingLengthsAndMixedTypesAreProtocolErrors) {
  for (const char* input : {"01 01 0007 0000 01 00",  // below its header
                            "01 01 8000 0000 01 00",  // beyond the largest packet
                            "01 00 0009 0000 01 00 41 03 01 0009 0000 02 00 42",  // type changes
                            "01 00 000C 0000 01 00 41424344 01 01 000C 0000 02 00 45464748"}) {
    const Bytes bytes = FromHex(input);
    std::size_t at = 0;
    EXPECT_THROW(ReadMessage(ReaderOf(bytes, at), 6), ProtocolError) << input;
  }
}

TEST(PacketBytes, TheIgnoreBitMarksTheMessageAbandoned) {
  const Bytes input = FromHex("01 00 000A 0000 01 00 4100  01 03 0008 0000 02 00");
  std::size_t at = 0;
  const Message message = ReadMessage(ReaderOf(input, at), 100);
  EXPECT_TRUE(message.ignored);
  at = 0;
  const Bytes whole = FromHex("01 01 000A 0000 01 00 4100");
  EXPECT_FALSE(ReadMessage(ReaderOf(whole, at), 100).ignored);
}

TEST(PacketBytes, TheAssemblerGathersAMessageFromBytesAsTheyComeAndLeavesTheRest) {
  const Bytes input =
      FromHex("12 00 000A 0000 01 00 4100  12 01 000A 0000 02 00 4200  10 01 0009 0000 01 00 99");
  // Byte by byte, as a client sending one byte a second would.
  MessageAssembler assembler(100);
  std::size_t at = 0;
  while (!assembler.Complete()) at += assembler.Feed(input.data() + at, 1);
  EXPECT_EQ(at, 20u) << "it takes nothing beyond the message";
  Message message = assembler.Take();
  EXPECT_EQ(message.type, 0x12);
  EXPECT_EQ(ToHex(message.payload), ToHex(FromHex("4100 4200")));
  EXPECT_EQ(assembler.Feed(input.data() + at, input.size() - at), input.size() - at);
  ASSERT_TRUE(assembler.Complete());
  EXPECT_EQ(assembler.Take().type, 0x10);
  MessageAssembler small(3);
  const Bytes big = FromHex("01 01 000C 0000 01 00 41424344");
  EXPECT_THROW(small.Feed(big.data(), big.size()), ProtocolError);
}

}  // namespace
}  // namespace platform::local::tds
