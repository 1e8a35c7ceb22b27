// SPDX-License-Identifier: MIT
// TLS through OpenSSL, over memory buffers so that the protocol's framing stays the caller's.
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/local/server/private_file.h"
#include "platform/local/server/tls_session.h"

namespace platform::local::tls {
namespace {

// Keeps the instance's self-signed certificate and runs the server side of TLS entirely in memory.
// OpenServerContext writes the PEM file when there is none, then loads it into the context that
// sessions are made from. A session holds one SSL object between two memory BIOs: Put feeds in the
// client's records, the handshake or a read consumes them, and Drain takes out what OpenSSL
// produced for the caller to send. Failures OpenSSL reports become TlsError through Fail, which
// does not return.
[[noreturn]] void Fail(const std::string& what) {
  // Takes the oldest code in this thread's OpenSSL queue; an empty queue leaves the reason as "?".
  // The rest is cleared below because SSL_get_error looks at the same queue and would misjudge a
  // later call.
  const unsigned long code = ERR_get_error();
  char reason[256] = "?";
  if (code != 0) ERR_error_string_n(code, reason, sizeof reason);
  ERR_clear_error();
  throw TlsError(what + ": " + reason);
}

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateFree {
  void operator()(X509* certificate) const { X509_free(certificate); }
};
struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Certificate = std::unique_ptr<X509, CertificateFree>;
using Bio = std::unique_ptr<BIO, BioFree>;

constexpr const char* kFileName = "tls-certificate.pem";
// 315,360,000 seconds, counting years of 365 days, which still fits a 32-bit long.
constexpr long kTenYears = 10L * 365 * 24 * 3600;

// A key and a certificate that signs itself, named as the real server names its own.
std::string MakeSelfSigned() {
  Key key(EVP_RSA_gen(2048));
  if (!key) Fail("gerar a chave RSA");
  Certificate certificate(X509_new());
  // X.509 numbers its versions from zero, so 2 means v3.
  X509_set_version(certificate.get(), 2);
  std::uint8_t serial[16];
  RAND_bytes(serial, sizeof serial);
  // With the top bit clear the serial fits 16 bytes in DER, where a first byte of 0x80 or more
  // needs a zero byte before it to stay positive.
  serial[0] &= 0x7F;
  BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate.get()));
  BN_free(number);
  X509_gmtime_adj(X509_getm_notBefore(certificate.get()), 0);
  X509_gmtime_adj(X509_getm_notAfter(certificate.get()), kTenYears);
  X509_set_pubkey(certificate.get(), key.get());
  X509_NAME* name = X509_get_subject_name(certificate.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("SSL_Self_Signed_Fallback"), -1,
                             -1, 0);
  // The issuer is a copy of the subject, so the name must be complete by now; signing with the
  // certificate's own key then makes it self-signed.
  X509_set_issuer_name(certificate.get(), name);
  if (X509_sign(certificate.get(), key.get(), EVP_sha256()) == 0) Fail("assinar o certificado");
  Bio out(BIO_new(BIO_s_mem()));
  // The key goes before the certificate because ServerContext reads them back in that order from
  // one BIO, and a PEM read skips past blocks of another kind.
  if (!PEM_write_bio_PrivateKey(out.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) ||
      !PEM_write_bio_X509(out.get(), certificate.get())) {
    Fail("escrever o certificado");
  }
  char* data = nullptr;
  // data points into the BIO's own memory, so the text is copied out before out is freed.
  const long size = BIO_get_mem_data(out.get(), &data);
  return std::string(data, static_cast<std::size_t>(size));
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

class ServerContext {
 public:
  explicit ServerContext(const std::string& pem) {
    context_ = SSL_CTX_new(TLS_server_method());
    if (context_ == nullptr) Fail("criar o contexto TLS");
    // The protocol's versions 7.x wrap the handshake in PRELOGIN packets up to TLS 1.2; no
    // tickets, so that nothing follows the handshake that a login-only client would not read.
    SSL_CTX_set_min_proto_version(context_, TLS1_2_VERSION);
    SSL_CTX_set_max_proto_version(context_, TLS1_2_VERSION);
    SSL_CTX_set_options(context_, SSL_OP_NO_TICKET);
    // With tickets off as well, a client has nothing to resume, and each connection makes a full
    // handshake.
    SSL_CTX_set_session_cache_mode(context_, SSL_SESS_CACHE_OFF);
    // The BIO reads pem in place without copying it, so it must not be used after this constructor
    // returns.
    Bio in(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    Key key(PEM_read_bio_PrivateKey(in.get(), nullptr, nullptr, nullptr));
    certificate_.reset(PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr));
    if (!key || !certificate_) Fail("ler o certificado");
    if (SSL_CTX_use_certificate(context_, certificate_.get()) != 1 ||
        SSL_CTX_use_PrivateKey(context_, key.get()) != 1) {
      Fail("usar o certificado");
    }
  }
  ~ServerContext() { SSL_CTX_free(context_); }
  ServerContext(const ServerContext&) = delete;
  ServerContext& operator=(const ServerContext&) = delete;

  SSL_CTX* Handle() const { return context_; }
  X509* CertificateOf() const { return certificate_.get(); }

 private:
  SSL_CTX* context_ = nullptr;
  Certificate certificate_;
};

// A file already there is used as it stands, which keeps the fingerprint the same from one start
// to the next.
std::shared_ptr<ServerContext> OpenServerContext(const std::filesystem::path& instance) {
  const std::filesystem::path path = instance / kFileName;
  if (!std::filesystem::exists(path)) WritePrivateFile(path, MakeSelfSigned());
  return std::make_shared<ServerContext>(ReadAll(path));
}

std::string Fingerprint(const ServerContext& context) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  X509_digest(context.CertificateOf(), EVP_sha256(), digest, &size);
  std::string text;
  // Room for a colon, two digits and the terminator. Bytes 0xAB and 0xCD give "AB" and then ":CD".
  char pair[4];
  for (unsigned int i = 0; i < size; ++i) {
    std::snprintf(pair, sizeof pair, i == 0 ? "%02X" : ":%02X", digest[i]);
    text += pair;
  }
  return text;
}

struct Session::State {
  SSL* ssl = nullptr;
  BIO* in = nullptr;   // the client's records, owned by ssl
  BIO* out = nullptr;  // the server's records, owned by ssl

  // Empties the buffer as it reads, so each byte is handed out once and the caller must send the
  // results in the order it got them.
  tds::Bytes Drain() const {
    tds::Bytes bytes(static_cast<std::size_t>(BIO_ctrl_pending(out)));
    if (!bytes.empty()) BIO_read(out, bytes.data(), static_cast<int>(bytes.size()));
    return bytes;
  }

  void Put(const std::uint8_t* data, std::size_t size) const {
    if (size > 0 && BIO_write(in, data, static_cast<int>(size)) != static_cast<int>(size)) {
      Fail("guardar os registros do cliente");
    }
  }
};

Session::Session(const ServerContext& context) : state_(std::make_unique<State>()) {
  // SSL_new takes its own reference to the SSL_CTX, so the session does not depend on the
  // ServerContext staying alive.
  state_->ssl = SSL_new(context.Handle());
  if (state_->ssl == nullptr) Fail("criar a sessão TLS");
  state_->in = BIO_new(BIO_s_mem());
  state_->out = BIO_new(BIO_s_mem());
  SSL_set_bio(state_->ssl, state_->in, state_->out);
  SSL_set_accept_state(state_->ssl);
}

Session::~Session() {
  SSL_free(state_->ssl);
}

tds::Bytes Session::Handshake(const tds::Bytes& fromClient) {
  state_->Put(fromClient.data(), fromClient.size());
  const int result = SSL_do_handshake(state_->ssl);
  // Wanting more input is the normal state between the client's flights; what the server has to
  // say so far is still drained and returned.
  if (result != 1) {
    const int reason = SSL_get_error(state_->ssl, result);
    if (reason != SSL_ERROR_WANT_READ && reason != SSL_ERROR_WANT_WRITE) {
      Fail("handshake TLS recusado");
    }
  }
  return state_->Drain();
}

bool Session::Established() const {
  return SSL_is_init_finished(state_->ssl) == 1;
}

void Session::PutRecords(const std::uint8_t* data, std::size_t size) {
  state_->Put(data, size);
}

// Returns 0 only for a record that is still incomplete; the client's orderly close is thrown
// instead, so a caller cannot take it for a need of more bytes.
std::size_t Session::Read(std::uint8_t* data, std::size_t size) {
  const int got = SSL_read(state_->ssl, data, static_cast<int>(size));
  if (got > 0) return static_cast<std::size_t>(got);
  const int reason = SSL_get_error(state_->ssl, got);
  if (reason == SSL_ERROR_WANT_READ) return 0;
  if (reason == SSL_ERROR_ZERO_RETURN) throw TlsError("o cliente encerrou o TLS");
  Fail("registro TLS inválido");
}

// SSL_pending counts only what is already decrypted, so records waiting in the BIO are looked at
// too. A partial record also makes this true, and Read may then still return 0.
bool Session::HasPlain() const {
  return SSL_pending(state_->ssl) > 0 || BIO_ctrl_pending(state_->in) > 0;
}

// An empty input skips SSL_write, whose behaviour for zero bytes is undefined. A record holds at
// most 16,384 plain bytes, so 40,000 bytes come out as three records.
tds::Bytes Session::Seal(const std::uint8_t* data, std::size_t size) {
  if (size > 0 && SSL_write(state_->ssl, data, static_cast<int>(size)) <= 0) {
    Fail("cifrar a resposta");
  }
  return state_->Drain();
}

}  // namespace platform::local::tls
