// SPDX-License-Identifier: MIT
// A build without a TLS library: no instance has a certificate, so the server answers PRELOGIN
// with ENCRYPT_NOT_SUP and no session is ever made.
#include "platform/local/server/tls_session.h"

namespace platform::local::tls {
namespace {

[[noreturn]] void Absent() {
  throw TlsError("esta compilação do servidor não tem TLS");
}

}  // namespace

class ServerContext {};

std::shared_ptr<ServerContext> OpenServerContext(const std::filesystem::path&) {
  return nullptr;
}

std::string Fingerprint(const ServerContext&) {
  Absent();
}

struct Session::State {};

Session::Session(const ServerContext&) {
  Absent();
}
Session::~Session() = default;
tds::Bytes Session::Handshake(const tds::Bytes&) {
  Absent();
}
bool Session::Established() const {
  Absent();
}
void Session::PutRecords(const std::uint8_t*, std::size_t) {
  Absent();
}
std::size_t Session::Read(std::uint8_t*, std::size_t) {
  Absent();
}
bool Session::HasPlain() const {
  Absent();
}
tds::Bytes Session::Seal(const std::uint8_t*, std::size_t) {
  Absent();
}

}  // namespace platform::local::tls
