// SPDX-License-Identifier: MIT
// libFuzzer target: the packet reader, the parsers of PRELOGIN, LOGIN7 and RPC requests and the
// reading of a connection's own statements, on
// whatever a client could send. Any crash, leak or undefined behaviour is a finding; a
// ProtocolError is the expected refusal.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/local/server/session_statements.h"
#include "platform/local/tds/tds_login.h"
#include "platform/local/tds/tds_packet.h"
#include "platform/local/tds/tds_rpc.h"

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
    ByteReader batch(payload.data(), payload.size());
    AnswerSessionStatement(batch.Ucs2(payload.size() / 2),
                           SessionFacts{51, "S", "8.00.2039", "master"});
  } catch (const ProtocolError&) {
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
