// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/local/tds/tds_bytes.h"

namespace platform::local::tds {

// Packet types of the protocol (MS-TDS 2.2.3.1.1).
enum class PacketType : std::uint8_t {
  kSqlBatch = 1,
  kRpc = 3,
  kTabularResult = 4,
  kAttention = 6,
  kTransactionManager = 14,
  kLogin7 = 16,
  kSspi = 17,
  kPreLogin = 18,
};

inline constexpr std::size_t kHeaderSize = 8;
inline constexpr std::size_t kLargestPacket = 32767;
inline constexpr std::uint8_t kEndOfMessage = 0x01;
// The client abandoned the message it was sending; the server drops it.
inline constexpr std::uint8_t kIgnoreMessage = 0x02;

// One whole client message: the payloads of its packets joined.
struct Message {
  std::uint8_t type = 0;
  Bytes payload;
  bool ignored = false;  // its last packet carried the IGNORE bit
};

// Fills exactly `size` bytes or raises (the peer closed, a time-out, a socket error).
using ReadExactly = std::function<void(std::uint8_t* data, std::size_t size)>;

// Reads one message packet by packet. A packet whose length field is below its header or above
// kLargestPacket, a message whose packets change type, and a message beyond `largestMessage`
// raise ProtocolError: a client that lies about its lengths is not read further.
Message ReadMessage(const ReadExactly& read, std::size_t largestMessage);

// The 8-byte header of a packet: type, status, length (big-endian), SPID, packet number.
struct PacketHeader {
  std::uint8_t type;
  std::uint8_t status;
  std::uint16_t length;
};
PacketHeader ParseHeader(const std::uint8_t* header);

// What the server writes in each packet's header besides type, status and length.
struct PacketMarks {
  std::uint16_t spid = 0;  // the connection's server process id
  std::uint8_t firstNumber = 1;
};

// Bytes [from, to) of a server message as packets of at most `packetSize` bytes, one after
// another in one buffer (a single write), numbered from marks.firstNumber; the last one marked
// as the end of the message unless `endsMessage` is false (more of the message follows).
Bytes JoinedPackets(PacketType type, const Bytes& payload, std::size_t packetSize,
                    const PacketMarks& marks = {}, std::size_t from = 0, std::size_t to = SIZE_MAX,
                    bool endsMessage = true);

// The same packets, each on its own.
std::vector<Bytes> SplitIntoPackets(PacketType type, const Bytes& payload, std::size_t packetSize,
                                    const PacketMarks& marks = {}, std::size_t from = 0,
                                    std::size_t to = SIZE_MAX);

// Gathers one message from bytes as they come, for a reader that must not wait: Feed what the
// socket gave, then Take the message once Complete. The same checks as ReadMessage.
class MessageAssembler {
 public:
  explicit MessageAssembler(std::size_t largestMessage) : largest_(largestMessage) {}
  // Takes bytes up to the end of the message; returns how many it took.
  std::size_t Feed(const std::uint8_t* data, std::size_t size);
  bool Complete() const { return complete_; }
  Message Take();

 private:
  std::size_t largest_;
  std::uint8_t header_[kHeaderSize] = {};
  std::size_t headerHeld_ = 0;
  std::size_t bodyLeft_ = 0;
  bool lastPacket_ = false;
  bool first_ = true;
  bool complete_ = false;
  Message message_;
};

}  // namespace platform::local::tds
