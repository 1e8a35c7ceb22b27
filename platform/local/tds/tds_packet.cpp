// SPDX-License-Identifier: MIT
#include "platform/local/tds/tds_packet.h"

#include <algorithm>
#include <string>

namespace platform::local::tds {

// Converts between messages and the packets that carry them, whose headers hold a big-endian
// length that includes the header itself. Two ways lead in: ReadMessage pulls the bytes it needs
// through a callback, while MessageAssembler::Feed accepts chunks of any size and keeps its place
// between calls. Both put each header through AcceptPacket before storing its body. On the way
// out, JoinedPackets lays the packets end to end and SplitIntoPackets cuts that result into
// separate buffers.
PacketHeader ParseHeader(const std::uint8_t* header) {
  return {header[0], header[1], static_cast<std::uint16_t>((header[2] << 8) | header[3])};
}

namespace {

// Checks one packet's header against the message so far; returns its body's size.
std::size_t AcceptPacket(const PacketHeader& packet, Message& message, bool first,
                         std::size_t largestMessage) {
  // A length below the header's size would wrap the subtraction that gives body.
  if (packet.length < kHeaderSize || packet.length > kLargestPacket) {
    throw ProtocolError("pacote com comprimento inválido (" + std::to_string(packet.length) + ")");
  }
  if (first) {
    message.type = packet.type;
  } else if (packet.type != message.type) {
    throw ProtocolError("pacote de outro tipo no meio de uma mensagem");
  }
  const std::size_t body = packet.length - kHeaderSize;
  // Tested before the body is stored, so the size a header announces cannot grow the payload past
  // the limit.
  if (message.payload.size() + body > largestMessage) {
    throw ProtocolError("mensagem acima do limite de " + std::to_string(largestMessage) + " bytes");
  }
  if (packet.status & kIgnoreMessage) message.ignored = true;
  return body;
}

}  // namespace

Message ReadMessage(const ReadExactly& read, std::size_t largestMessage) {
  Message message;
  bool first = true;
  while (true) {
    std::uint8_t header[kHeaderSize];
    read(header, kHeaderSize);
    const PacketHeader packet = ParseHeader(header);
    const std::size_t body = AcceptPacket(packet, message, first, largestMessage);
    first = false;
    const std::size_t at = message.payload.size();
    message.payload.resize(at + body);
    if (body > 0) read(message.payload.data() + at, body);
    if (packet.status & kEndOfMessage) return message;
  }
}

// Returns how many bytes it used. It stops at the end of a message, so the caller takes that
// message and feeds the rest again. A 12-byte packet arriving as 10 and 2 bytes leaves bodyLeft_
// at 2 after the first call and 0 after the second.
std::size_t MessageAssembler::Feed(const std::uint8_t* data, std::size_t size) {
  std::size_t taken = 0;
  while (taken < size && !complete_) {
    if (headerHeld_ < kHeaderSize) {
      const std::size_t part = std::min(kHeaderSize - headerHeld_, size - taken);
      std::copy(data + taken, data + taken + part, header_ + headerHeld_);
      headerHeld_ += part;
      taken += part;
      // bodyLeft_ still belongs to the previous packet here, so going on could take this one for
      // finished and drop the header bytes held.
      if (headerHeld_ < kHeaderSize) break;
      const PacketHeader packet = ParseHeader(header_);
      bodyLeft_ = AcceptPacket(packet, message_, first_, largest_);
      first_ = false;
      lastPacket_ = (packet.status & kEndOfMessage) != 0;
    }
    const std::size_t part = std::min(bodyLeft_, size - taken);
    message_.payload.insert(message_.payload.end(), data + taken, data + taken + part);
    bodyLeft_ -= part;
    taken += part;
    if (bodyLeft_ == 0) {
      headerHeld_ = 0;
      complete_ = lastPacket_;
    }
  }
  return taken;
}

Message MessageAssembler::Take() {
  Message message = std::move(message_);
  message_ = {};
  headerHeld_ = 0;
  bodyLeft_ = 0;
  first_ = true;
  complete_ = false;
  return message;
}

Bytes JoinedPackets(PacketType type, const Bytes& payload, std::size_t packetSize,
                    const PacketMarks& marks, std::size_t from, std::size_t to, bool endsMessage) {
  // packetSize must be above kHeaderSize, since room is a divisor below.
  const std::size_t room = packetSize - kHeaderSize;
  const std::size_t end = std::min(to, payload.size());
  std::size_t at = std::min(from, end);
  // Rounded up, and at least 1 because the loop writes a packet even for an empty range. With
  // packetSize 512, room is 504 and 1000 bytes take 2 packets, with bodies of 504 and 496.
  const std::size_t count = std::max<std::size_t>(1, (end - at + room - 1) / room);
  Bytes packets;
  packets.reserve(end - at + count * kHeaderSize);
  // Wraps from 255 to 0 in a long run of packets.
  std::uint8_t number = marks.firstNumber;
  do {
    const std::size_t body = std::min(room, end - at);
    const bool last = at + body == end;
    const std::size_t length = body + kHeaderSize;
    const std::uint8_t header[kHeaderSize] = {
        static_cast<std::uint8_t>(type),
        static_cast<std::uint8_t>(last && endsMessage ? kEndOfMessage : 0),
        static_cast<std::uint8_t>(length >> 8),
        static_cast<std::uint8_t>(length),
        static_cast<std::uint8_t>(marks.spid >> 8),
        static_cast<std::uint8_t>(marks.spid),
        number++,
        0};
    packets.insert(packets.end(), header, header + kHeaderSize);
    packets.insert(packets.end(), payload.begin() + static_cast<std::ptrdiff_t>(at),
                   payload.begin() + static_cast<std::ptrdiff_t>(at + body));
    at += body;
  } while (at < end);
  return packets;
}

std::vector<Bytes> SplitIntoPackets(PacketType type, const Bytes& payload, std::size_t packetSize,
                                    const PacketMarks& marks, std::size_t from, std::size_t to) {
  const Bytes joined = JoinedPackets(type, payload, packetSize, marks, from, to);
  std::vector<Bytes> packets;
  // Every packet before the last is exactly packetSize long, so each step lands on a header.
  for (std::size_t at = 0; at < joined.size(); at += packetSize) {
    const std::size_t size = std::min(packetSize, joined.size() - at);
    packets.emplace_back(joined.begin() + static_cast<std::ptrdiff_t>(at),
                         joined.begin() + static_cast<std::ptrdiff_t>(at + size));
  }
  return packets;
}

}  // namespace platform::local::tds
