// SPDX-License-Identifier: MIT
// libFuzzer target: the packet reader, the parsers of PRELOGIN, LOGIN7, RPC and Transaction
// Manager requests and the engine's reading of a batch, on whatever a client could send. Any
// crash, leak or undefined behaviour is a finding; a ProtocolError (or the server's error for a
// batch it cannot read) is the expected refusal.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/local/engine/sql_statement.h"
#include "platform/local/tds/tds_login.h"
#include "platform/local/tds/tds_packet.h"
#include "platform/local/tds/tds_rpc.h"
#include "platform/local/tds/tds_transaction.h"

namespace {

using namespace platform::local::tds;

void ParseEverything(const Bytes& payload) {
  for (const int level : {0x71, 0x74}) {
    try {
      ParseRpcRequest(payload, RequestDataStart(payload, level));
    } catch (const ProtocolError&) {
    }
  }
  try {
    ParseTransactionRequest(payload, 0);
  } catch (const ProtocolError&) {
  }
  try {
    ByteReader batch(payload.data(), payload.size());
    platform::local::ParseBatch(platform::local::Tokenize(batch.Ucs2(payload.size() / 2), {}));
  } catch (const ProtocolError&) {
  } catch (const platform::local::UnreadableBatch&) {
  } catch (const platform::DatabaseError&) {
  }
  try {
    ParsePreLogin(payload);
  } catch (const ProtocolError&) {
  }
  try {
    const Login7 login = ParseLogin7(payload);
    NegotiatedVersion(login.tdsVersion, 15);
  } catch (const ProtocolError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::size_t at = 0;
  const ReadExactly read = [&](std::uint8_t* out, std::size_t wanted) {
    if (wanted > size - at) throw ProtocolError("end of input");
    std::memcpy(out, data + at, wanted);
    at += wanted;
  };
  for (int messages = 0; messages < 8 && at < size; ++messages) {
    try {
      ParseEverything(ReadMessage(read, 64 * 1024).payload);
    } catch (const ProtocolError&) {
      return 0;
    }
  }
  return 0;
}
