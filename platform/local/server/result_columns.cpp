// SPDX-License-Identifier: MIT
#include "platform/local/server/result_columns.h"

#include <charconv>

namespace platform::local::tds {
namespace {

ColumnType TypeOf(const SqlType& type) {
  switch (type.kind) {
    case SqlType::Kind::kNVarChar:
      return {ColumnKind::kNVarChar, type.size};
    case SqlType::Kind::kNChar:
      return {ColumnKind::kNChar, type.size};
    case SqlType::Kind::kVarChar:
      return {ColumnKind::kVarChar, type.size};
    case SqlType::Kind::kChar:
      return {ColumnKind::kChar, type.size};
    case SqlType::Kind::kTinyInt:
      return {ColumnKind::kInt, 1};
    case SqlType::Kind::kSmallInt:
      return {ColumnKind::kInt, 2};
    case SqlType::Kind::kInt:
      return {ColumnKind::kInt, 4};
    case SqlType::Kind::kBigInt:
      return {ColumnKind::kInt, 8};
    case SqlType::Kind::kBit:
      return {ColumnKind::kBit, 1};
    case SqlType::Kind::kNumeric:
      return {ColumnKind::kNumeric, type.size};
    case SqlType::Kind::kDateTime:
      return {ColumnKind::kDateTime, 8};
    case SqlType::Kind::kVarBinary:
      return {ColumnKind::kVarBinary, type.size};
    case SqlType::Kind::kUniqueIdentifier:
      return {ColumnKind::kUniqueIdentifier, 16};
  }
  return {ColumnKind::kNVarChar, 4000};
}

// "0x01AB" as its bytes; nullopt for a text that is not one.
std::optional<std::string> BytesOfHex(const std::string& hex) {
  if (!hex.starts_with("0x") || hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (std::size_t i = 2; i < hex.size(); i += 2) {
    unsigned value = 0;
    if (std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16).ec != std::errc()) {
      return std::nullopt;
    }
    bytes += static_cast<char>(value);
  }
  return bytes;
}

}  // namespace

std::vector<Column> ResultColumns(const std::vector<std::string>& names,
                                  const std::vector<SqlType>& types) {
  std::vector<Column> columns;
  for (std::size_t i = 0; i < names.size() && i < types.size(); ++i) {
    columns.push_back({names[i], TypeOf(types[i])});
  }
  return columns;
}

bool HasBinaryColumn(const std::vector<SqlType>& types) {
  for (const SqlType& type : types) {
    if (type.kind == SqlType::Kind::kVarBinary) return true;
  }
  return false;
}

std::vector<std::optional<std::string>> WireRow(const std::vector<SqlType>& types,
                                                std::vector<std::optional<std::string>> row) {
  for (std::size_t i = 0; i < row.size() && i < types.size(); ++i) {
    if (row[i] && types[i].kind == SqlType::Kind::kVarBinary) row[i] = BytesOfHex(*row[i]);
  }
  return row;
}

}  // namespace platform::local::tds
