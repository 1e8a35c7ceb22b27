// SPDX-License-Identifier: MIT
#include "platform/sql/odbc_values.h"

#include <vector>

#include "common/utf8.h"
#include "platform/database.h"

namespace platform::sql {

namespace {

// The texts of every diagnostic record the last call on the handle left, one after another.
std::string DiagnosticText(SQLSMALLINT type, SQLHANDLE handle) {
  std::string text;
  // Diagnostic records count from 1, and the first number without a record ends the loop.
  for (SQLSMALLINT record = 1;; ++record) {
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLWCHAR message[4096] = {};
    SQLSMALLINT length = 0;
    const SQLRETURN rc = SQLGetDiagRecW(type, handle, record, state, &native, message,
                                        static_cast<SQLSMALLINT>(std::size(message)), &length);
    if (!SQL_SUCCEEDED(rc)) break;
    if (!text.empty()) text += ' ';
    // `length` is the message's full length even when the buffer cut it, so it is capped at the
    // 4095 characters that fit before the null.
    text += common::Utf8(
        message, std::min<std::size_t>(static_cast<std::size_t>(length), std::size(message) - 1));
  }
  return text;
}

}  // namespace

// Each SQLGetData call on the same column goes on where the last one stopped. A text of 2500
// characters comes as 1023, 1023 and 454, the first two with SQL_SUCCESS_WITH_INFO and the last
// with SQL_SUCCESS.
std::optional<std::string> TextValue(SQLHSTMT statement, SQLUSMALLINT column) {
  constexpr std::size_t kPiece = 1024;
  std::vector<SQLWCHAR> value;
  SQLWCHAR piece[kPiece];
  while (true) {
    SQLLEN indicator = 0;
    const SQLRETURN rc =
        SQLGetData(statement, column, SQL_C_WCHAR, piece, sizeof piece, &indicator);
    if (rc == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(rc)) throw platform::DatabaseError("O driver ODBC não entregou um valor.");
    if (indicator == SQL_NULL_DATA) return std::nullopt;
    const std::size_t capacity = kPiece - 1;
    // The indicator tells what was left before this call, not what this piece holds, and
    // SQL_NO_TOTAL means the driver does not know; either way a cut piece is full up to its
    // terminating null.
    const std::size_t got =
        indicator == SQL_NO_TOTAL ||
                static_cast<std::size_t>(indicator) / sizeof(SQLWCHAR) > capacity
            ? capacity
            : static_cast<std::size_t>(indicator) / sizeof(SQLWCHAR);
    // Most values come whole in the first piece.
    if (rc == SQL_SUCCESS && value.empty()) return common::Utf8(piece, got);
    value.insert(value.end(), piece, piece + got);
    if (rc == SQL_SUCCESS) break;
  }
  // Converted only once joined, as a surrogate pair may be split between two pieces.
  return common::Utf8(value.data(), value.size());
}

[[noreturn]] void FailWithDiagnostics(SQLHSTMT statement, const char* otherwise) {
  const std::string text = DiagnosticText(SQL_HANDLE_STMT, statement);
  throw platform::DatabaseError(text.empty() ? otherwise : text);
}

}  // namespace platform::sql
