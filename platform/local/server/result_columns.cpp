// SPDX-License-Identifier: MIT
#include "platform/local/server/result_columns.h"

namespace platform::local::tds {
namespace {

ColumnKind KindOf(SqlType::Kind kind) {
  switch (kind) {
    case SqlType::Kind::kNVarChar:
      return ColumnKind::kNVarChar;
    case SqlType::Kind::kNChar:
      return ColumnKind::kNChar;
    case SqlType::Kind::kVarChar:
      return ColumnKind::kVarChar;
    case SqlType::Kind::kChar:
      return ColumnKind::kChar;
    case SqlType::Kind::kTinyInt:
      return ColumnKind::kTinyInt;
    case SqlType::Kind::kSmallInt:
      return ColumnKind::kSmallInt;
    case SqlType::Kind::kInt:
      return ColumnKind::kInt;
    case SqlType::Kind::kBigInt:
      return ColumnKind::kBigInt;
    case SqlType::Kind::kBit:
      return ColumnKind::kBit;
    case SqlType::Kind::kNumeric:
      return ColumnKind::kNumeric;
    case SqlType::Kind::kDateTime:
      return ColumnKind::kDateTime;
    case SqlType::Kind::kVarBinary:
      return ColumnKind::kVarBinary;
  }
  return ColumnKind::kNVarChar;
}

}  // namespace

std::vector<Column> ResultColumns(const std::vector<std::string>& names,
                                  const std::vector<SqlType>& types) {
  std::vector<Column> columns;
  for (std::size_t i = 0; i < names.size() && i < types.size(); ++i) {
    columns.push_back({names[i], {KindOf(types[i].kind), types[i].size}});
  }
  return columns;
}

}  // namespace platform::local::tds
