// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace test {

using Bytes = std::vector<std::uint8_t>;

// One token of a server's reply, with the fields the tests look at.
struct Token {
  std::uint8_t type = 0;
  // INFO (0xAB) and ERROR (0xAA)
  int number = 0, state = 0, level = 0, line = 0;
  std::string text, server;
  // LOGINACK (0xAD)
  std::uint32_t tdsVersion = 0;
  std::string programName;
  std::vector<int> programVersion;
  // ENVCHANGE (0xE3): the values as text, the collation as its byte count, a transaction's
  // descriptor as hex digits
  int environment = 0;
  std::string newValue, oldValue;
  // COLMETADATA (0x81)
  struct Column {
    std::string name;
    std::uint8_t type;
    int size, precision, scale;
  };
  std::vector<Column> columns;
  // ROW (0xD1)
  std::vector<std::optional<std::string>> row;
  // DONE (0xFD), DONEPROC (0xFE), DONEINPROC (0xFF)
  std::uint16_t status = 0, command = 0;
  std::uint64_t rowCount = 0;
  // RETURNSTATUS (0x79), RETURNVALUE (0xAC)
  std::int32_t value = 0;
};

struct LoginRequest {
  std::uint32_t tdsVersion = 0x74000004;
  std::string user = "VELMORA";
  std::string password;
  std::string database;
  std::uint32_t packetSize = 4096;
  bool integrated = false;
};

// A small client of the protocol of the tests' own, on the loopback: each call sends one message
// and reads the reply's tokens, decoded for the version the login agreed.
class WireClient {
 public:
  // To 127.0.0.1, or to ::1.
  explicit WireClient(std::uint16_t port, bool ipv6 = false);
  ~WireClient();
  WireClient(const WireClient&) = delete;
  WireClient& operator=(const WireClient&) = delete;

  // PRELOGIN with this ENCRYPTION byte (ENCRYPT_NOT_SUP: this client has no TLS); returns the
  // server's ENCRYPTION answer, -1 if absent.
  int PreLogin(std::uint8_t encryption = 2);
  std::vector<Token> Login(const LoginRequest& request);
  std::vector<Token> Batch(const std::string& text);
  // An RPC by number (sp_executesql: 10, ...) or by name, with nvarchar and int parameters.
  struct Parameter {
    std::string name;
    std::optional<std::string> text;  // nvarchar, unless `number` is set
    std::optional<std::int32_t> number;
    bool output = false;
    bool varchar = false;      // `text` sent as varchar: its bytes as they stand, in code page 1252
  };
  // `more`: parameters written as they stand, after the others.
  std::vector<Token> Rpc(std::uint16_t procedureId, const std::vector<Parameter>& parameters,
                         const Bytes& more = {});
  std::vector<Token> Rpc(const std::string& procedure, const std::vector<Parameter>& parameters);

  // Sends a message in packets of `packetSize` bytes (header included).
  void SendMessage(std::uint8_t type, const Bytes& payload, std::size_t packetSize = 4096);
  void SendRaw(const Bytes& bytes);
  // The payload of the next message and the number of packets it came in.
  Bytes ReadMessage(int* packets = nullptr);
  std::vector<Token> ReadTokens();
  // True when the server closes the connection within `timeoutMs`.
  bool ClosedByServer(int timeoutMs);
  // Closes at once, whatever the server is sending.
  void Abort();

  int Level() const { return level_; }
  // The server process id in the header of the last packet read.
  std::uint16_t Spid() const { return spid_; }
  std::size_t PacketSize() const { return packetSize_; }
  Bytes BatchPayload(const std::string& text) const;

 private:
  void ReadExactly(std::uint8_t* data, std::size_t size);
  std::vector<Token> Parse(const Bytes& payload);
  Bytes AllHeaders() const;

  int socket_ = -1;
  std::uint16_t spid_ = 0;
  int level_ = 0x74;
  std::size_t packetSize_ = 4096;
  std::vector<Token::Column> columns_;
};

// The parts of a LOGIN7 message, for tests that corrupt one.
Bytes Login7Payload(const LoginRequest& request);
// UTF-16LE of ASCII or Latin-1 text.
Bytes Ucs2(const std::string& text);

// The tokens of one type.
std::vector<Token> OfType(const std::vector<Token>& tokens, std::uint8_t type);

}  // namespace test
