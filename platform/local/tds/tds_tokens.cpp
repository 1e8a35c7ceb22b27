// SPDX-License-Identifier: MIT
#include "platform/local/tds/tds_tokens.h"

#include <charconv>

#include "common/code_page.h"
#include "common/utf8.h"
#include "platform/local/tds/product_version.h"

namespace platform::local::tds {

const std::uint8_t kCollation[5] = {0x09, 0x04, 0xD0, 0x00, 0x34};

namespace {

constexpr std::uint8_t kNVarCharType = 0xE7;
constexpr std::uint8_t kNCharType = 0xEF;
constexpr std::uint8_t kCharType = 0xAF;
constexpr std::uint8_t kNumericType = 0x6C;
constexpr std::uint8_t kIntType = 0x26;
constexpr std::uint16_t kNullLength = 0xFFFF;
constexpr std::uint16_t kNullable = 0x0001;

// Bytes a numeric of this precision takes after its sign byte.
std::uint8_t NumericBytes(int precision) {
  return precision <= 9 ? 4 : precision <= 19 ? 8 : precision <= 28 ? 12 : 16;
}

// One byte a character, in the collation's code page (1252); "?" for one it does not hold, as
// the server converts.
std::string SingleByte(const std::string& utf8) {
  static const common::CodePage kCodePage = common::CodePage::Numbered(1252);
  std::string held;
  for (const char32_t character : common::DecodeUtf8(utf8)) {
    common::AppendUtf8(held, kCodePage.Holds(character) ? character : U'?');
  }
  return *kCodePage.Encode(held);
}

}  // namespace

void TokenWriter::Environment(EnvChange type, const std::string& newValue,
                              const std::string& oldValue) {
  ByteWriter body;
  body.U8(static_cast<std::uint8_t>(type));
  body.BVarChar(newValue);
  body.BVarChar(oldValue);
  out_.U8(0xE3);
  out_.U16(static_cast<std::uint16_t>(body.Size()));
  out_.Raw(body.Data());
}

void TokenWriter::Collation() {
  out_.U8(0xE3);
  out_.U16(1 + 1 + sizeof kCollation + 1);
  out_.U8(static_cast<std::uint8_t>(EnvChange::kCollation));
  out_.U8(sizeof kCollation);
  out_.Raw(kCollation, sizeof kCollation);
  out_.U8(0);
}

void TokenWriter::LoginAck(std::uint32_t tdsVersion, const std::string& productVersion) {
  const ProductVersion version = ParseProductVersion(productVersion);
  ByteWriter body;
  body.U8(1);  // SQL_TSQL
  body.U32BigEndian(tdsVersion);
  body.BVarChar("Microsoft SQL Server");
  body.U8(static_cast<std::uint8_t>(version.major));
  body.U8(static_cast<std::uint8_t>(version.minor));
  body.U8(static_cast<std::uint8_t>(version.build >> 8));
  body.U8(static_cast<std::uint8_t>(version.build));
  out_.U8(0xAD);
  out_.U16(static_cast<std::uint16_t>(body.Size()));
  out_.Raw(body.Data());
}

void TokenWriter::Message(std::uint8_t token, const ServerMessage& message) {
  ByteWriter body;
  body.U32(static_cast<std::uint32_t>(message.number));
  body.U8(static_cast<std::uint8_t>(message.state));
  body.U8(static_cast<std::uint8_t>(message.level));
  body.UsVarChar(message.text);
  body.BVarChar(message.server);
  body.BVarChar(message.procedure);
  if (level_ >= 0x72) {
    body.U32(static_cast<std::uint32_t>(message.line));
  } else {
    body.U16(static_cast<std::uint16_t>(message.line));
  }
  out_.U8(token);
  out_.U16(static_cast<std::uint16_t>(body.Size()));
  out_.Raw(body.Data());
}

void TokenWriter::UserType() {
  if (level_ >= 0x72) {
    out_.U32(0);
  } else {
    out_.U16(0);
  }
}

void TokenWriter::TypeInfo(const ColumnType& type) {
  switch (type.kind) {
    case ColumnKind::kNVarChar:
    case ColumnKind::kNChar:
      out_.U8(type.kind == ColumnKind::kNVarChar ? kNVarCharType : kNCharType);
      out_.U16(static_cast<std::uint16_t>(type.size * 2));
      out_.Raw(kCollation, sizeof kCollation);
      return;
    case ColumnKind::kChar:
      out_.U8(kCharType);
      out_.U16(type.size);
      out_.Raw(kCollation, sizeof kCollation);
      return;
    case ColumnKind::kNumeric:
      out_.U8(kNumericType);
      out_.U8(static_cast<std::uint8_t>(1 + NumericBytes(type.size)));
      out_.U8(static_cast<std::uint8_t>(type.size));
      out_.U8(0);  // scale
      return;
    case ColumnKind::kInt:
      out_.U8(kIntType);
      out_.U8(4);
      return;
  }
}

void TokenWriter::ColumnMetadata(const std::vector<Column>& columns) {
  out_.U8(0x81);
  out_.U16(static_cast<std::uint16_t>(columns.size()));
  for (const Column& column : columns) {
    UserType();
    out_.U16(kNullable);
    TypeInfo(column.type);
    out_.BVarChar(column.name);
  }
}

void TokenWriter::Value(const ColumnType& type, const std::optional<std::string>& value) {
  switch (type.kind) {
    case ColumnKind::kNVarChar:
    case ColumnKind::kNChar: {
      if (!value) return out_.U16(kNullLength);
      std::u16string text = Utf16(*value);
      if (text.size() > type.size) text.resize(type.size);
      if (type.kind == ColumnKind::kNChar) text.resize(type.size, u' ');
      out_.U16(static_cast<std::uint16_t>(text.size() * 2));
      for (const char16_t unit : text) out_.U16(unit);
      return;
    }
    case ColumnKind::kChar: {
      if (!value) return out_.U16(kNullLength);
      std::string text = SingleByte(*value);
      text.resize(type.size, ' ');
      out_.U16(static_cast<std::uint16_t>(text.size()));
      out_.Raw(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
      return;
    }
    case ColumnKind::kNumeric:
    case ColumnKind::kInt: {
      long long number = 0;
      const bool readable =
          value &&
          std::from_chars(value->data(), value->data() + value->size(), number).ec == std::errc();
      if (!readable) return out_.U8(0);
      if (type.kind == ColumnKind::kInt) {
        out_.U8(4);
        out_.U32(static_cast<std::uint32_t>(number));
        return;
      }
      const std::uint8_t bytes = NumericBytes(type.size);
      out_.U8(static_cast<std::uint8_t>(1 + bytes));
      out_.U8(number < 0 ? 0 : 1);
      unsigned long long magnitude = number < 0 ? 0ULL - static_cast<unsigned long long>(number)
                                                : static_cast<unsigned long long>(number);
      for (std::uint8_t i = 0; i < bytes; ++i) {
        out_.U8(static_cast<std::uint8_t>(magnitude));
        magnitude = i < 7 ? magnitude >> 8 : 0;
      }
      return;
    }
  }
}

void TokenWriter::Row(const std::vector<Column>& columns,
                      const std::vector<std::optional<std::string>>& values) {
  out_.U8(0xD1);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    Value(columns[i].type, i < values.size() ? values[i] : std::nullopt);
  }
}

void TokenWriter::Done(DoneToken token, std::uint16_t status, std::uint16_t command,
                       std::uint64_t rows) {
  out_.U8(static_cast<std::uint8_t>(token));
  out_.U16(status);
  out_.U16(command);
  if (level_ >= 0x72) {
    out_.U64(rows);
  } else {
    out_.U32(static_cast<std::uint32_t>(rows));
  }
}

void TokenWriter::ReturnStatus(std::int32_t status) {
  out_.U8(0x79);
  out_.U32(static_cast<std::uint32_t>(status));
}

void TokenWriter::ReturnValue(std::uint16_t ordinal, const std::string& name, std::int32_t value) {
  ByteWriter body;
  body.U16(ordinal);
  body.BVarChar(name);
  body.U8(0x01);  // an output parameter
  out_.U8(0xAC);
  out_.Raw(body.Data());
  UserType();
  out_.U16(kNullable);
  out_.U8(kIntType);
  out_.U8(4);
  out_.U8(4);
  out_.U32(static_cast<std::uint32_t>(value));
}

}  // namespace platform::local::tds
