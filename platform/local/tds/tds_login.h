// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

#include "platform/local/tds/tds_bytes.h"

namespace platform::local::tds {

// The encryption a client offers or wants in PRELOGIN (MS-TDS 2.2.6.5).
enum class Encryption : std::uint8_t { kOff = 0, kOn = 1, kNotSupported = 2, kRequired = 3 };

struct PreLoginRequest {
  Encryption encryption = Encryption::kNotSupported;

  // Only a client that must encrypt (ON or REQ) cannot go on with a server that never does.
  bool DemandsEncryption() const {
    return encryption == Encryption::kOn || encryption == Encryption::kRequired;
  }
};

// Raises ProtocolError for an option table that leaves the message.
PreLoginRequest ParsePreLogin(const Bytes& payload);

// The server's ENCRYPTION answer, as a server with a certificate gives it: OFF to a client that
// offers (only the login is encrypted), ON to one that asks (the whole session), NOT_SUP to one
// that cannot; always NOT_SUP from a server that cannot encrypt.
Encryption AnswerEncryption(Encryption client, bool serverCanEncrypt);

// After PRELOGIN, TLS runs for the login alone (OFF), the whole session (ON), or not at all.
inline bool NeedsTls(Encryption answer) {
  return answer == Encryption::kOff || answer == Encryption::kOn;
}

// The server's PRELOGIN answer: its product version, the encryption, no instance check, no MARS.
Bytes PreLoginAnswer(const std::string& productVersion, Encryption encryption);

// What a LOGIN7 message carries (MS-TDS 2.2.6.4); the password is decoded.
struct Login7 {
  std::uint32_t tdsVersion = 0;  // as the client writes it: 0x74000004 for 7.4
  std::uint32_t packetSize = 0;
  bool integrated = false;  // Windows authentication (fIntSecurity or SSPI data)
  std::string hostName;
  std::string userName;
  std::string password;
  std::string appName;
  std::string serverName;
  std::string clientLibrary;
  std::string language;
  std::string database;
};

// Raises ProtocolError when a length or an offset leaves the message.
Login7 ParseLogin7(const Bytes& payload);

// The version a LOGINACK names for a client asking `requested` of a server playing the product
// `productVersion`: the server's own (2000: 7.1, 2005: 7.2, 2008: 7.3, later 7.4), or the
// client's when it asks for less. 0 for a client older than 7.1.
std::uint32_t NegotiatedVersion(std::uint32_t requested, int serverMajorVersion);

// The protocol level of a version value, 0x71 to 0x74.
inline int Level(std::uint32_t version) {
  return static_cast<int>(version >> 24);
}

}  // namespace platform::local::tds
