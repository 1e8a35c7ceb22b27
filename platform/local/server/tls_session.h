// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/local/tds/tds_bytes.h"

namespace platform::local::tls {

// A TLS failure (a handshake the client broke, a record that does not decrypt); what() says why.
class TlsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The server's certificate and key, as every connection's TLS uses them.
class ServerContext;

// The instance's certificate: made self-signed on first start, as the real server makes one when
// none is installed, and kept with its key, readable by its owner only (0600), as
// <instance>/tls-certificate.pem. nullptr when this build has no TLS.
std::shared_ptr<ServerContext> OpenServerContext(const std::filesystem::path& instance);

// The certificate's SHA-256 fingerprint, "AB:CD:...".
std::string Fingerprint(const ServerContext& context);

// One connection's TLS, over no socket: the caller carries the bytes, wrapped in PRELOGIN
// packets during the handshake and raw once it is done, as the protocol wants.
class Session {
 public:
  explicit Session(const ServerContext& context);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The client's handshake bytes in, the server's answer (possibly empty) out.
  tds::Bytes Handshake(const tds::Bytes& fromClient);
  bool Established() const;

  // Records from the client, then the plain bytes they hold: Read returns 0 when it needs more.
  void PutRecords(const std::uint8_t* data, std::size_t size);
  std::size_t Read(std::uint8_t* data, std::size_t size);
  // Plain bytes the records already taken still hold.
  bool HasPlain() const;
  // Plain bytes as records to send.
  tds::Bytes Seal(const std::uint8_t* data, std::size_t size);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform::local::tls
