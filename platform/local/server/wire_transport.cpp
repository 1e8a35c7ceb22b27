// SPDX-License-Identifier: MIT
#include "platform/local/server/wire_transport.h"

namespace platform::local {

void WireTransport::Receive(std::uint8_t* data, std::size_t size, const net::Deadline& deadline) {
  if (!tls_) return net::ReceiveExactly(socket_, data, size, deadline);
  std::size_t done = 0;
  while (done < size) {
    // Plaintext that TLS already holds is used first; waiting on the socket before that could time
    // out on bytes that have already arrived.
    const std::size_t got = tls_->Read(data + done, size - done);
    if (got > 0) {
      done += got;
      continue;
    }
    const int left = net::MillisecondsLeft(deadline);
    // One deadline covers the whole request, so a client trickling bytes cannot extend it.
    if (left == 0 || !net::WaitReadable({&socket_}, left)) {
      throw net::PeerGone("tempo esgotado esperando o cliente");
    }
    std::uint8_t records[16384];
    // May bring part of a record or more than was asked; the loop tries Read again either way.
    tls_->PutRecords(records, net::ReceiveSome(socket_, records, sizeof records));
  }
}

void WireTransport::Send(const std::uint8_t* data, std::size_t size,
                         const net::Deadline& deadline) {
  if (!tls_) return net::SendAll(socket_, data, size, deadline);
  const tds::Bytes records = tls_->Seal(data, size);
  net::SendAll(socket_, records.data(), records.size(), deadline);
}

bool WireTransport::Readable() {
  // Earlier reads may have emptied the socket into TLS, so polling the socket alone would miss
  // those bytes.
  if (tls_ && tls_->HasPlain()) return true;
  return net::WaitReadable({&socket_}, 0).has_value();
}

}  // namespace platform::local
