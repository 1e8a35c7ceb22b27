// SPDX-License-Identifier: MIT
// Qt's driver reads each text value by first asking its length with a null buffer, which the
// driver manager refuses (HY009) by building a whole diagnostic record: most of the time a list
// of a thousand names took over the wire went there.
#include "platform/sql/odbc_rows.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

#include "platform/database.h"
#include "platform/sql/odbc_text_blocks.h"

namespace platform::sql {
namespace {

// How a column's values are read, by its SQL type, as Qt's driver classes them.
enum class Reading { kText, kSigned, kUnsigned, kDouble, kDate, kTime, kTimestamp, kBinary };

Reading ReadingOf(SQLSMALLINT type, bool isUnsigned) {
  switch (type) {
    case SQL_BIT:
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
      return Reading::kSigned;
    case SQL_BIGINT:
      return isUnsigned ? Reading::kUnsigned : Reading::kSigned;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
    case SQL_FLOAT:
    case SQL_DOUBLE:
      return Reading::kDouble;
    case SQL_DATE:
    case SQL_TYPE_DATE:
      return Reading::kDate;
    case SQL_TIME:
    case SQL_TYPE_TIME:
      return Reading::kTime;
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP:
      return Reading::kTimestamp;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
      return Reading::kBinary;
    default:
      return Reading::kText;
  }
}

constexpr const char* kNoValue = "O driver ODBC não entregou um valor.";

struct ColumnReading {
  Reading reading;
  SQLULEN length;  // characters of a text; 0 when the driver does not know
};

std::vector<ColumnReading> Readings(SQLHSTMT statement) {
  SQLSMALLINT count = 0;
  if (!SQL_SUCCEEDED(SQLNumResultCols(statement, &count))) FailWithDiagnostics(statement, kNoValue);
  std::vector<ColumnReading> readings;
  for (SQLUSMALLINT column = 1; column <= static_cast<SQLUSMALLINT>(count); ++column) {
    SQLSMALLINT type = 0;
    SQLULEN length = 0;
    if (!SQL_SUCCEEDED(SQLDescribeColW(statement, column, nullptr, 0, nullptr, &type, &length,
                                       nullptr, nullptr))) {
      FailWithDiagnostics(statement, kNoValue);
    }
    SQLLEN isUnsigned = SQL_FALSE;
    SQLColAttributeW(statement, column, SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &isUnsigned);
    readings.push_back({ReadingOf(type, isUnsigned == SQL_TRUE), length});
  }
  return readings;
}

// The lengths of the columns when every one is a text of a length known and bound in blocks.
std::optional<std::vector<SQLULEN>> BoundTextLengths(const std::vector<ColumnReading>& readings) {
  std::vector<SQLULEN> lengths;
  for (const ColumnReading& column : readings) {
    if (column.reading != Reading::kText || column.length == 0 ||
        column.length > kLargestBoundText) {
      return std::nullopt;
    }
    lengths.push_back(column.length);
  }
  return lengths;
}

// A fixed-size value of C type `cType`; nullopt for NULL.
template <typename Value>
std::optional<Value> Fixed(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT cType) {
  Value value{};
  SQLLEN indicator = 0;
  if (!SQL_SUCCEEDED(SQLGetData(statement, column, cType, &value, sizeof value, &indicator))) {
    FailWithDiagnostics(statement, kNoValue);
  }
  if (indicator == SQL_NULL_DATA) return std::nullopt;
  return value;
}

std::optional<QByteArray> Binary(SQLHSTMT statement, SQLUSMALLINT column) {
  QByteArray bytes;
  char piece[4096];
  while (true) {
    SQLLEN indicator = 0;
    const SQLRETURN rc =
        SQLGetData(statement, column, SQL_C_BINARY, piece, sizeof piece, &indicator);
    if (rc == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(rc)) FailWithDiagnostics(statement, kNoValue);
    if (indicator == SQL_NULL_DATA) return std::nullopt;
    const bool whole = indicator != SQL_NO_TOTAL && indicator <= static_cast<SQLLEN>(sizeof piece);
    bytes.append(piece, whole ? static_cast<int>(indicator) : static_cast<int>(sizeof piece));
    if (rc == SQL_SUCCESS) break;
  }
  return bytes;
}

// The text of a value as Qt gives it.
template <typename Value>
std::optional<std::string> Text(const std::optional<Value>& value) {
  if (!value) return std::nullopt;
  return QVariant(*value).toString().toStdString();
}

std::optional<std::string> Value(SQLHSTMT statement, SQLUSMALLINT column, Reading reading) {
  switch (reading) {
    case Reading::kText:
      return TextValue(statement, column);
    case Reading::kSigned: {
      const auto number = Fixed<SQLBIGINT>(statement, column, SQL_C_SBIGINT);
      return number ? std::optional(std::to_string(*number)) : std::nullopt;
    }
    case Reading::kUnsigned: {
      const auto number = Fixed<SQLUBIGINT>(statement, column, SQL_C_UBIGINT);
      return number ? std::optional(std::to_string(*number)) : std::nullopt;
    }
    case Reading::kDouble:
      return Text(Fixed<SQLDOUBLE>(statement, column, SQL_C_DOUBLE));
    case Reading::kDate: {
      const auto date = Fixed<DATE_STRUCT>(statement, column, SQL_C_TYPE_DATE);
      if (!date) return std::nullopt;
      return Text(std::optional(QDate(date->year, date->month, date->day)));
    }
    case Reading::kTime: {
      const auto time = Fixed<TIME_STRUCT>(statement, column, SQL_C_TYPE_TIME);
      if (!time) return std::nullopt;
      return Text(std::optional(QTime(time->hour, time->minute, time->second)));
    }
    case Reading::kTimestamp: {
      const auto stamp = Fixed<TIMESTAMP_STRUCT>(statement, column, SQL_C_TYPE_TIMESTAMP);
      if (!stamp) return std::nullopt;
      return Text(std::optional(QDateTime(QDate(stamp->year, stamp->month, stamp->day),
                                          QTime(stamp->hour, stamp->minute, stamp->second,
                                                static_cast<int>(stamp->fraction / 1000000)))));
    }
    case Reading::kBinary:
      return Text(Binary(statement, column));
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::vector<std::optional<std::string>>> ReadRows(SQLHSTMT statement) {
  const std::vector<ColumnReading> readings = Readings(statement);
  std::vector<std::vector<std::optional<std::string>>> rows;
  if (readings.empty()) return rows;
  if (const auto lengths = BoundTextLengths(readings)) return ReadTextBlocks(statement, *lengths);
  while (true) {
    const SQLRETURN rc = SQLFetch(statement);
    if (rc == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(rc)) FailWithDiagnostics(statement, kNoValue);
    std::vector<std::optional<std::string>> row;
    row.reserve(readings.size());
    for (std::size_t i = 0; i < readings.size(); ++i) {
      row.push_back(Value(statement, static_cast<SQLUSMALLINT>(i + 1), readings[i].reading));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace platform::sql
