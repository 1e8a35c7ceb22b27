// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/local/tds/tds_bytes.h"

namespace platform::local::tds {

// The server's column types the engine's answers use.
enum class ColumnKind {
  kNVarChar,
  kNChar,
  kVarChar,
  kChar,
  kNumeric,
  kInt,
  kBit,
  kDateTime,
  kUniqueIdentifier,
  kVarBinary
};

struct ColumnType {
  ColumnKind kind = ColumnKind::kNVarChar;
  // Characters for texts, precision for numeric, bytes for integers (1 tinyint, 2 smallint,
  // 4 int, 8 bigint) and the most bytes of a varbinary.
  std::uint16_t size = 0;
};

struct Column {
  std::string name;
  ColumnType type;
};

// A message of the server as INFO and ERROR carry it.
struct ServerMessage {
  int number = 0;
  int state = 1;
  int level = 0;
  std::string text;
  std::string server;
  std::string procedure;
  int line = 1;
};

enum DoneStatus : std::uint16_t {
  kDoneFinal = 0x00,
  kDoneMore = 0x01,
  kDoneError = 0x02,
  kDoneCount = 0x10,
  kDoneAttention = 0x20,
};

enum class DoneToken : std::uint8_t { kDone = 0xFD, kDoneProc = 0xFE, kDoneInProc = 0xFF };

enum class EnvChange : std::uint8_t {
  kDatabase = 1,
  kLanguage = 2,
  kPacketSize = 4,
  kCollation = 7,
  kBeginTransaction = 8,
  kCommitTransaction = 9,
  kRollbackTransaction = 10,
};

// A reply's tokens and where each begins.
struct TokenStream {
  Bytes bytes;
  std::vector<std::size_t> starts;

  // Where the token going on at `at` ends: the first start beyond `at`, else the end.
  std::size_t EndOfTokenAt(std::size_t at) const;
};

// Writes the tokens of a server message for the negotiated protocol level (0x71 to 0x74), whose
// field widths differ: 7.2 and later count rows in 8 bytes, number lines and user types in 4.
// Texts are cut to what their length fields can count; the start of every token is kept, so
// that a reply cut short (an attention) can still end on a whole token.
class TokenWriter {
 public:
  explicit TokenWriter(int level) : level_(level) {}

  void Environment(EnvChange type, const std::string& newValue, const std::string& oldValue);
  void Collation();
  // A transaction begun (its descriptor the new value), committed or rolled back (the old one).
  void TransactionEnvironment(EnvChange type, std::uint64_t descriptor);
  void LoginAck(std::uint32_t tdsVersion, const std::string& productVersion);
  void Info(const ServerMessage& message) { Message(0xAB, message); }
  void Error(const ServerMessage& message) { Message(0xAA, message); }
  void ColumnMetadata(const std::vector<Column>& columns);
  void Row(const std::vector<Column>& columns,
           const std::vector<std::optional<std::string>>& values);
  void Done(DoneToken token, std::uint16_t status, std::uint16_t command, std::uint64_t rows);
  void ReturnStatus(std::int32_t status);
  void ReturnValue(std::uint16_t ordinal, const std::string& name, std::int32_t value);

  Bytes Take() { return out_.Take(); }
  TokenStream TakeStream();

 private:
  void Boundary();
  void Message(std::uint8_t token, const ServerMessage& message);
  void TypeInfo(const ColumnType& type);
  void Value(const ColumnType& type, const std::optional<std::string>& value);
  void UserType();

  int level_;
  ByteWriter out_;
  std::vector<std::size_t> starts_;
};

// The collation every text travels in: SQL_Latin1_General_CP1_CI_AS.
extern const std::uint8_t kCollation[5];

// DONE's current-command values the server gives.
inline constexpr std::uint16_t kSelectCommand = 0xC1;
inline constexpr std::uint16_t kExecuteCommand = 0xE0;

}  // namespace platform::local::tds
