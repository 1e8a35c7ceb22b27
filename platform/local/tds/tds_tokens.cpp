// SPDX-License-Identifier: MIT
#include "platform/local/tds/tds_tokens.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <utility>

#include "common/code_page.h"
#include "common/product_version.h"
#include "common/utf8.h"

namespace platform::local::tds {

const std::uint8_t kCollation[5] = {0x09, 0x04, 0xD0, 0x00, 0x34};

namespace {

constexpr std::uint8_t kNVarCharType = 0xE7;
constexpr std::uint8_t kNCharType = 0xEF;
constexpr std::uint8_t kCharType = 0xAF;
constexpr std::uint8_t kNumericType = 0x6C;
constexpr std::uint8_t kIntType = 0x26;
constexpr std::uint8_t kBitType = 0x68;
constexpr std::uint8_t kDateTimeType = 0x6F;
constexpr std::uint8_t kGuidType = 0x24;
constexpr std::uint8_t kVarBinaryType = 0xA5;
constexpr std::uint8_t kVarCharType = 0xA7;
constexpr std::uint16_t kNullLength = 0xFFFF;
constexpr std::uint16_t kNullable = 0x0001;
constexpr std::size_t kLargestTokenBody = 0xFFFF;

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

bool IsAscii(std::string_view text) {
  for (const char character : text) {
    if (static_cast<unsigned char>(character) >= 0x80) return false;
  }
  return true;
}

// A text as UTF-16LE after its length in bytes, cut to `largest` code units and, when `padded`,
// filled to it with spaces. ASCII, as most names are, goes byte by byte.
void UnicodeValue(ByteWriter& out, std::string_view utf8, std::size_t largest, bool padded) {
  if (IsAscii(utf8)) {
    const std::size_t kept = std::min(utf8.size(), largest);
    const std::size_t units = padded ? largest : kept;
    out.U16(static_cast<std::uint16_t>(units * 2));
    std::uint8_t* at = out.Extend(units * 2);
    for (std::size_t i = 0; i < units; ++i) {
      at[2 * i] = static_cast<std::uint8_t>(i < kept ? utf8[i] : ' ');
    }
    return;
  }
  std::u16string text = Utf16Cut(utf8, largest);
  if (padded) text.resize(largest, u' ');
  out.U16(static_cast<std::uint16_t>(text.size() * 2));
  for (const char16_t unit : text) out.U16(unit);
}

std::optional<long long> Integer(const std::optional<std::string>& value) {
  long long number = 0;
  const bool readable =
      value &&
      std::from_chars(value->data(), value->data() + value->size(), number).ec == std::errc();
  if (!readable) return std::nullopt;
  return number;
}

// "YYYY-MM-DD HH:MM:SS.mmm" as datetime holds it: days since 1900-01-01 and 1/300 seconds.
std::optional<std::pair<std::int32_t, std::uint32_t>> DateTime(const std::string& text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
  if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d.%d", &year, &month, &day, &hour, &minute,
                  &second, &millisecond) != 7) {
    return std::nullopt;
  }
  // Days from the civil date (the proleptic Gregorian calendar), counted from 1900-01-01.
  const int y = year - (month <= 2 ? 1 : 0);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yearOfEra = y - era * 400;
  const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  const std::int32_t sinceEpoch = era * 146097 + dayOfEra - 693901;
  const auto milliseconds =
      static_cast<std::uint32_t>(((hour * 60 + minute) * 60 + second) * 1000 + millisecond);
  return std::pair{sinceEpoch, static_cast<std::uint32_t>((milliseconds * 3 + 5) / 10)};
}

// A uniqueidentifier's text as its 16 bytes: the first three groups little-endian.
std::optional<std::vector<std::uint8_t>> GuidBytes(const std::string& text) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t at = 0; at + 1 < text.size(); ++at) {
    if (text[at] == '-') continue;
    unsigned value = 0;
    if (std::from_chars(text.data() + at, text.data() + at + 2, value, 16).ec != std::errc()) {
      return std::nullopt;
    }
    bytes.push_back(static_cast<std::uint8_t>(value));
    ++at;
  }
  if (bytes.size() != 16) return std::nullopt;
  std::swap(bytes[0], bytes[3]);
  std::swap(bytes[1], bytes[2]);
  std::swap(bytes[4], bytes[5]);
  std::swap(bytes[6], bytes[7]);
  return bytes;
}

}  // namespace

void TokenWriter::Environment(EnvChange type, const std::string& newValue,
                              const std::string& oldValue) {
  ByteWriter body;
  body.U8(static_cast<std::uint8_t>(type));
  body.BVarChar(newValue);
  body.BVarChar(oldValue);
  Boundary();
  out_.U8(0xE3);
  out_.U16(static_cast<std::uint16_t>(body.Size()));
  out_.Raw(body.Data());
}

void TokenWriter::TransactionEnvironment(EnvChange type, std::uint64_t descriptor) {
  Boundary();
  const bool begun = type == EnvChange::kBeginTransaction;
  out_.U8(0xE3);
  out_.U16(1 + 1 + 8 + 1);
  out_.U8(static_cast<std::uint8_t>(type));
  if (!begun) out_.U8(0);
  out_.U8(8);
  out_.U64(descriptor);
  if (begun) out_.U8(0);
}

void TokenWriter::Collation() {
  Boundary();
  out_.U8(0xE3);
  out_.U16(1 + 1 + sizeof kCollation + 1);
  out_.U8(static_cast<std::uint8_t>(EnvChange::kCollation));
  out_.U8(sizeof kCollation);
  out_.Raw(kCollation, sizeof kCollation);
  out_.U8(0);
}

void TokenWriter::LoginAck(std::uint32_t tdsVersion, const std::string& productVersion) {
  const common::ProductVersion version = common::ParseProductVersion(productVersion);
  ByteWriter body;
  body.U8(1);  // SQL_TSQL
  body.U32BigEndian(tdsVersion);
  body.BVarChar("Microsoft SQL Server");
  body.U8(static_cast<std::uint8_t>(version.major));
  body.U8(static_cast<std::uint8_t>(version.minor));
  body.U8(static_cast<std::uint8_t>(version.build >> 8));
  body.U8(static_cast<std::uint8_t>(version.build));
  Boundary();
  out_.U8(0xAD);
  out_.U16(static_cast<std::uint16_t>(body.Size()));
  out_.Raw(body.Data());
}

void TokenWriter::Message(std::uint8_t token, const ServerMessage& message) {
  ByteWriter names;
  names.BVarChar(message.server);
  names.BVarChar(message.procedure);
  const std::size_t lineBytes = level_ >= 0x72 ? 4 : 2;
  // The whole token counts its length in 16 bits, so the text takes what the rest leaves.
  const std::size_t fixed = 4 + 1 + 1 + 2 + names.Size() + lineBytes;
  ByteWriter body;
  body.U32(static_cast<std::uint32_t>(message.number));
  body.U8(static_cast<std::uint8_t>(message.state));
  body.U8(static_cast<std::uint8_t>(message.level));
  body.UsVarChar(message.text, (kLargestTokenBody - fixed) / 2);
  body.Raw(names.Data());
  if (level_ >= 0x72) {
    body.U32(static_cast<std::uint32_t>(message.line));
  } else {
    body.U16(static_cast<std::uint16_t>(message.line));
  }
  Boundary();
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
    case ColumnKind::kVarChar:
      out_.U8(type.kind == ColumnKind::kChar ? kCharType : kVarCharType);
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
      out_.U8(static_cast<std::uint8_t>(type.size));
      return;
    case ColumnKind::kBit:
      out_.U8(kBitType);
      out_.U8(1);
      return;
    case ColumnKind::kDateTime:
      out_.U8(kDateTimeType);
      out_.U8(8);
      return;
    case ColumnKind::kUniqueIdentifier:
      out_.U8(kGuidType);
      out_.U8(16);
      return;
    case ColumnKind::kVarBinary:
      out_.U8(kVarBinaryType);
      out_.U16(type.size);
      return;
  }
}

void TokenWriter::ColumnMetadata(const std::vector<Column>& columns) {
  Boundary();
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
    case ColumnKind::kNChar:
      if (!value) return out_.U16(kNullLength);
      return UnicodeValue(out_, *value, type.size, type.kind == ColumnKind::kNChar);
    case ColumnKind::kChar:
    case ColumnKind::kVarChar: {
      if (!value) return out_.U16(kNullLength);
      std::string text = SingleByte(*value);
      // char is padded to its length; varchar only cut to it.
      if (type.kind == ColumnKind::kChar || text.size() > type.size) text.resize(type.size, ' ');
      out_.U16(static_cast<std::uint16_t>(text.size()));
      out_.Raw(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
      return;
    }
    case ColumnKind::kInt: {
      const auto number = Integer(value);
      if (!number) return out_.U8(0);
      out_.U8(static_cast<std::uint8_t>(type.size));
      for (std::uint16_t i = 0; i < type.size; ++i) {
        out_.U8(static_cast<std::uint8_t>(static_cast<unsigned long long>(*number) >> (8 * i)));
      }
      return;
    }
    case ColumnKind::kBit: {
      const auto number = Integer(value);
      if (!number) return out_.U8(0);
      out_.U8(1);
      out_.U8(*number != 0 ? 1 : 0);
      return;
    }
    case ColumnKind::kDateTime: {
      const auto parts = value ? DateTime(*value) : std::nullopt;
      if (!parts) return out_.U8(0);
      out_.U8(8);
      out_.U32(static_cast<std::uint32_t>(parts->first));
      out_.U32(parts->second);
      return;
    }
    case ColumnKind::kUniqueIdentifier: {
      const auto bytes = value ? GuidBytes(*value) : std::nullopt;
      if (!bytes) return out_.U8(0);
      out_.U8(16);
      out_.Raw(bytes->data(), bytes->size());
      return;
    }
    case ColumnKind::kVarBinary: {
      if (!value) return out_.U16(kNullLength);
      out_.U16(static_cast<std::uint16_t>(value->size()));
      out_.Raw(reinterpret_cast<const std::uint8_t*>(value->data()), value->size());
      return;
    }
    case ColumnKind::kNumeric: {
      const auto number = Integer(value);
      if (!number) return out_.U8(0);
      const std::uint8_t bytes = NumericBytes(type.size);
      out_.U8(static_cast<std::uint8_t>(1 + bytes));
      out_.U8(*number < 0 ? 0 : 1);
      unsigned long long magnitude = *number < 0 ? 0ULL - static_cast<unsigned long long>(*number)
                                                 : static_cast<unsigned long long>(*number);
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
  Boundary();
  out_.U8(0xD1);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    Value(columns[i].type, i < values.size() ? values[i] : std::nullopt);
  }
}

void TokenWriter::Done(DoneToken token, std::uint16_t status, std::uint16_t command,
                       std::uint64_t rows) {
  Boundary();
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
  Boundary();
  out_.U8(0x79);
  out_.U32(static_cast<std::uint32_t>(status));
}

void TokenWriter::ReturnValue(std::uint16_t ordinal, const std::string& name, std::int32_t value) {
  ByteWriter body;
  body.U16(ordinal);
  body.BVarChar(name);
  body.U8(0x01);  // an output parameter
  Boundary();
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

namespace platform::local::tds {

void TokenWriter::Boundary() {
  starts_.push_back(out_.Size());
}

TokenStream TokenWriter::TakeStream() {
  TokenStream stream{out_.Take(), std::move(starts_)};
  starts_.clear();
  return stream;
}

std::size_t TokenStream::EndOfTokenAt(std::size_t at) const {
  const auto next = std::upper_bound(starts.begin(), starts.end(), at);
  return next == starts.end() ? bytes.size() : *next;
}

}  // namespace platform::local::tds
