// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::local {

// The server's type of a result column. Values travel as text: numbers in decimal, bit as 0 or
// 1, datetime as "YYYY-MM-DD hh:mm:ss.mmm", varbinary as "0x" and hex digits.
struct SqlType {
  enum class Kind {
    kNVarChar,
    kNChar,
    kVarChar,
    kChar,
    kTinyInt,
    kSmallInt,
    kInt,
    kBigInt,
    kBit,
    kNumeric,  // scale 0
    kDateTime,
    kVarBinary,
    kUniqueIdentifier,  // values as the 36 characters of its text form
  };
  Kind kind = Kind::kNVarChar;
  std::uint16_t size = 0;  // characters or bytes for texts and binaries, precision for numeric

  bool IsText() const {
    return kind == Kind::kNVarChar || kind == Kind::kNChar || kind == Kind::kVarChar ||
           kind == Kind::kChar;
  }
  bool IsInteger() const {
    return kind == Kind::kTinyInt || kind == Kind::kSmallInt || kind == Kind::kInt ||
           kind == Kind::kBigInt || kind == Kind::kBit;
  }
};

// The types of the columns the engine's own statements answer with (the database list, the file
// list, HEADERONLY), by column name, as the server types them: names nvarchar(128), the file
// list's sizes numeric(20,0), its type char(1); any other column nvarchar(4000).
std::vector<SqlType> TypesOfNamedColumns(const std::vector<std::string>& names);

}  // namespace platform::local
