// SPDX-License-Identifier: MIT
#include "platform/sql/odbc_values.h"

#include <vector>

#include "common/utf8.h"
#include "platform/database.h"

namespace platform::sql {

std::u16string Utf16(const std::string& utf8) {
  std::u16string result;
  for (char32_t character : common::DecodeUtf8(utf8)) {
    if (character == common::kIllFormed) character = 0xFFFD;
    if (character < 0x10000) {
      result += static_cast<char16_t>(character);
    } else {
      character -= 0x10000;
      result += static_cast<char16_t>(0xD800 + (character >> 10));
      result += static_cast<char16_t>(0xDC00 + (character & 0x3FF));
    }
  }
  return result;
}

std::string Utf8(const SQLWCHAR* text, std::size_t length) {
  std::string result;
  result.reserve(length);
  for (std::size_t at = 0; at < length; ++at) {
    char32_t character = text[at];
    if (character < 0x80) {
      result += static_cast<char>(character);
      continue;
    }
    if (character >= 0xD800 && character < 0xDC00 && at + 1 < length && text[at + 1] >= 0xDC00 &&
        text[at + 1] < 0xE000) {
      character = 0x10000 + ((character - 0xD800) << 10) + (text[at + 1] - 0xDC00);
      ++at;
    } else if (character >= 0xD800 && character < 0xE000) {
      character = 0xFFFD;
    }
    common::AppendUtf8(result, character);
  }
  return result;
}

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
    const std::size_t got =
        indicator == SQL_NO_TOTAL ||
                static_cast<std::size_t>(indicator) / sizeof(SQLWCHAR) > capacity
            ? capacity
            : static_cast<std::size_t>(indicator) / sizeof(SQLWCHAR);
    // Most values come whole in the first piece.
    if (rc == SQL_SUCCESS && value.empty()) return Utf8(piece, got);
    value.insert(value.end(), piece, piece + got);
    if (rc == SQL_SUCCESS) break;
  }
  return Utf8(value.data(), value.size());
}

std::string DiagnosticText(SQLSMALLINT type, SQLHANDLE handle) {
  std::string text;
  for (SQLSMALLINT record = 1;; ++record) {
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLWCHAR message[4096] = {};
    SQLSMALLINT length = 0;
    const SQLRETURN rc = SQLGetDiagRecW(type, handle, record, state, &native, message,
                                        static_cast<SQLSMALLINT>(std::size(message)), &length);
    if (!SQL_SUCCEEDED(rc)) break;
    if (!text.empty()) text += ' ';
    text += Utf8(message,
                 std::min<std::size_t>(static_cast<std::size_t>(length), std::size(message) - 1));
  }
  return text;
}

}  // namespace platform::sql
