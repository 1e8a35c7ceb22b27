// SPDX-License-Identifier: MIT
// libFuzzer target: the packet reader (whole, and gathered from bytes as they come), the parsers
// of PRELOGIN, LOGIN7, RPC and Transaction Manager requests, the engine's reading of a batch, the
// TLS handshake carried in PRELOGIN packets, and the tokens' texts cut to their fields, on
// whatever a client could send. Any crash, leak or undefined behaviour is a finding; a
// ProtocolError, a TlsError or the server's error for a batch it cannot read is the expected
// refusal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/local/engine/sql_statement.h"
#include "platform/local/server/log_text.h"
#include "platform/local/server/tls_session.h"
#include "platform/local/tds/tds_login.h"
#include "platform/local/tds/tds_packet.h"
#include "platform/local/tds/tds_rpc.h"
#include "platform/local/tds/tds_tokens.h"
#include "platform/local/tds/tds_transaction.h"

namespace {

using namespace platform::local::tds;
namespace tls = platform::local::tls;

// One certificate for the whole run, made in a folder of its own.
const tls::ServerContext& Certificate() {
  static const std::shared_ptr<tls::ServerContext> context = [] {
    const auto folder = std::filesystem::temp_directory_path() / "utilbd-wire-fuzz";
    std::filesystem::create_directories(folder);
    return tls::OpenServerContext(folder);
  }();
  return *context;
}

// A field's text is cut to what its length counts, whatever it holds.
void WriteTexts(const Bytes& payload) {
  const std::string text(payload.begin(), payload.end());
  for (const int level : {0x71, 0x74}) {
    TokenWriter writer(level);
    writer.Error({1, 1, 16, text + text + text, text, text, 1});
    writer.Environment(EnvChange::kDatabase, text, text);
    const Bytes bytes = writer.Take();
    const std::size_t body = bytes[1] | (bytes[2] << 8);
    if (bytes.size() < 3 + body || bytes[3 + body] != 0xE3) std::abort();
  }
  platform::local::EscapedForLog(text);
}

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
  WriteTexts(payload);
}

// The bytes as the login gate takes them: a few at a time, then the TLS handshake on every
// PRELOGIN message after the first.
void Gather(const std::uint8_t* data, std::size_t size) {
  MessageAssembler assembler(64 * 1024);
  tls::Session session(Certificate());
  try {
    for (std::size_t at = 0, step = 1; at < size; step = step % 7 + 1) {
      at += assembler.Feed(data + at, std::min(step, size - at));
      if (!assembler.Complete()) continue;
      const Message message = assembler.Take();
      if (message.type != static_cast<std::uint8_t>(PacketType::kPreLogin)) continue;
      session.Handshake(message.payload);
      std::uint8_t plain[256];
      if (session.Established()) session.Read(plain, sizeof plain);
    }
  } catch (const ProtocolError&) {
  } catch (const tls::TlsError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Gather(data, size);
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
