// SPDX-License-Identifier: MIT
#include "platform/local/tds/tds_packet.h"

#include <algorithm>
#include <string>

namespace platform::local::tds {

PacketHeader ParseHeader(const std::uint8_t* header) {
  return {header[0], header[1], static_cast<std::uint16_t>((header[2] << 8) | header[3])};
}

Message ReadMessage(const ReadExactly& read, std::size_t largestMessage) {
  Message message;
  bool first = true;
  while (true) {
    std::uint8_t header[kHeaderSize];
    read(header, kHeaderSize);
    const PacketHeader packet = ParseHeader(header);
    if (packet.length < kHeaderSize || packet.length > kLargestPacket) {
      throw ProtocolError("pacote com comprimento inválido (" + std::to_string(packet.length) +
                          ")");
    }
    if (first) {
      message.type = packet.type;
    } else if (packet.type != message.type) {
      throw ProtocolError("pacote de outro tipo no meio de uma mensagem");
    }
    first = false;
    const std::size_t body = packet.length - kHeaderSize;
    if (message.payload.size() + body > largestMessage) {
      throw ProtocolError("mensagem acima do limite de " + std::to_string(largestMessage) +
                          " bytes");
    }
    const std::size_t at = message.payload.size();
    message.payload.resize(at + body);
    if (body > 0) read(message.payload.data() + at, body);
    if (packet.status & kEndOfMessage) return message;
  }
}

std::vector<Bytes> SplitIntoPackets(PacketType type, const Bytes& payload, std::size_t packetSize) {
  const std::size_t room = packetSize - kHeaderSize;
  std::vector<Bytes> packets;
  std::size_t at = 0;
  std::uint8_t number = 1;
  do {
    const std::size_t body = std::min(room, payload.size() - at);
    const bool last = at + body == payload.size();
    const std::size_t length = body + kHeaderSize;
    Bytes packet = {static_cast<std::uint8_t>(type),
                    static_cast<std::uint8_t>(last ? kEndOfMessage : 0),
                    static_cast<std::uint8_t>(length >> 8),
                    static_cast<std::uint8_t>(length),
                    0,
                    0,
                    number++,
                    0};
    packet.insert(packet.end(), payload.begin() + static_cast<std::ptrdiff_t>(at),
                  payload.begin() + static_cast<std::ptrdiff_t>(at + body));
    packets.push_back(std::move(packet));
    at += body;
  } while (at < payload.size());
  return packets;
}

}  // namespace platform::local::tds
