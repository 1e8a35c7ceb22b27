// SPDX-License-Identifier: MIT
#include "platform/local/tds/tds_rpc.h"

#include <cstdio>

#include "common/code_page.h"

namespace platform::local::tds {
namespace {

constexpr std::uint16_t kByNumber = 0xFFFF;
constexpr std::uint16_t kNullLength = 0xFFFF;
constexpr std::uint8_t kBatchSeparator72 = 0xFF;
constexpr std::uint8_t kBatchSeparator = 0x80;

// varchar and text come in the collation's code page, 1252.
std::string SingleByteText(const std::uint8_t* data, std::size_t size) {
  static const common::CodePage kCodePage = common::CodePage::Numbered(1252);
  return kCodePage.Decode(std::string_view(reinterpret_cast<const char*>(data), size));
}

std::string Utf16Text(const std::uint8_t* data, std::size_t size) {
  ByteReader reader(data, size);
  return reader.Ucs2(size / 2);
}

long long SignedOfSize(const std::uint8_t* data, std::size_t size) {
  unsigned long long value = 0;
  for (std::size_t i = size; i-- > 0;) value = (value << 8) | data[i];
  if (size < 8 && size > 0 && (data[size - 1] & 0x80)) value |= ~0ULL << (size * 8);
  return static_cast<long long>(value);
}

std::string Integer(const std::uint8_t* data, std::size_t size) {
  if (size == 1) return std::to_string(data[0]);  // tinyint has no sign
  return std::to_string(SignedOfSize(data, size));
}

// A numeric's magnitude in up to 16 bytes, with its scale, as decimal text.
std::string Numeric(const std::uint8_t* data, std::size_t size, int scale) {
  if (size < 1) throw ProtocolError("número sem sinal");
  std::vector<std::uint32_t> words((size - 1 + 3) / 4, 0);
  for (std::size_t i = 1; i < size; ++i)
    words[(i - 1) / 4] |= std::uint32_t{data[i]} << (8 * ((i - 1) % 4));
  std::string digits;
  auto zero = [&] {
    for (const std::uint32_t w : words) {
      if (w) return false;
    }
    return true;
  };
  while (!zero()) {
    std::uint64_t remainder = 0;
    for (std::size_t i = words.size(); i-- > 0;) {
      const std::uint64_t current = (remainder << 32) | words[i];
      words[i] = static_cast<std::uint32_t>(current / 10);
      remainder = current % 10;
    }
    digits.insert(digits.begin(), static_cast<char>('0' + remainder));
  }
  while (digits.size() <= static_cast<std::size_t>(scale)) digits.insert(digits.begin(), '0');
  if (scale > 0) digits.insert(digits.end() - scale, '.');
  return (data[0] == 0 ? "-" : "") + digits;
}

class RpcReader {
 public:
  RpcReader(const Bytes& payload, std::size_t start)
      : reader_(payload.data() + start, payload.size() - start) {}

  std::vector<RpcCall> Read() {
    std::vector<RpcCall> calls;
    while (!reader_.AtEnd()) {
      calls.push_back(Call());
      if (reader_.AtEnd()) break;
      const std::uint8_t separator = reader_.U8();
      if (separator != kBatchSeparator && separator != kBatchSeparator72) {
        throw ProtocolError("separador de chamadas inválido");
      }
    }
    if (calls.empty()) throw ProtocolError("pedido RPC vazio");
    return calls;
  }

 private:
  RpcCall Call() {
    RpcCall call;
    const std::uint16_t nameLength = reader_.U16();
    if (nameLength == kByNumber) {
      call.procedureId = reader_.U16();
    } else {
      call.procedureName = reader_.Ucs2(nameLength);
    }
    reader_.U16();  // option flags
    while (!reader_.AtEnd()) {
      const std::uint8_t next = reader_.PeekU8();
      if (next == kBatchSeparator || next == kBatchSeparator72) break;
      call.parameters.push_back(Parameter());
    }
    return call;
  }

  RpcParameter Parameter() {
    RpcParameter parameter;
    parameter.name = reader_.BVarChar();
    parameter.output = (reader_.U8() & 0x01) != 0;
    const std::uint8_t type = reader_.PeekU8();
    if (const char* name = UntakenTypeName(type)) {
      reader_.U8();
      SkipUntakenValue(type);
      parameter.untakenType = name;
    } else {
      parameter.value = TypedValue();
    }
    return parameter;
  }

  static const char* UntakenTypeName(std::uint8_t type) {
    switch (type) {
      case 0x3B:
        return "real";
      case 0x3E:
      case 0x6D:
        return "float";
      case 0x3A:
        return "smalldatetime";
      case 0x3D:
      case 0x6F:
        return "datetime";
      case 0x7A:
        return "smallmoney";
      case 0x3C:
      case 0x6E:
        return "money";
      case 0x24:
        return "uniqueidentifier";
      case 0x28:
        return "date";
      case 0x29:
        return "time";
      case 0x2A:
        return "datetime2";
      case 0x2B:
        return "datetimeoffset";
      case 0xA5:
        return "varbinary";
      case 0xAD:
        return "binary";
      case 0x22:
        return "image";
      default:
        return nullptr;
    }
  }

  void SkipUntakenValue(std::uint8_t type) {
    switch (type) {
      case 0x3A:
      case 0x3B:
      case 0x7A:
        return reader_.Skip(4);
      case 0x3C:
      case 0x3D:
      case 0x3E:
        return reader_.Skip(8);
      case 0x24:
      case 0x6D:
      case 0x6E:
      case 0x6F:
        reader_.U8();  // maximum size
        return reader_.Skip(reader_.U8());
      case 0x28:
        return reader_.Skip(reader_.U8());
      case 0x29:
      case 0x2A:
      case 0x2B:
        if (reader_.U8() > 7) throw ProtocolError("escala inválida");
        return reader_.Skip(reader_.U8());
      case 0xA5:
      case 0xAD: {
        if (reader_.U16() == 0xFFFF) {
          Chunks();
          return;
        }
        const std::uint16_t size = reader_.U16();
        if (size != kNullLength) reader_.Skip(size);
        return;
      }
      default: {        // image
        reader_.U32();  // maximum size
        const std::uint32_t size = reader_.U32();
        if (size != 0xFFFFFFFF) reader_.Skip(size);
        return;
      }
    }
  }

  std::optional<std::string> Fixed(std::size_t size) { return Integer(reader_.Take(size), size); }

  std::optional<std::string> Sized(const std::uint8_t* data, std::size_t size, std::uint8_t type,
                                   int scale) {
    switch (type) {
      case 0x26:  // INTN
        if (size != 1 && size != 2 && size != 4 && size != 8)
          throw ProtocolError("inteiro de tamanho inválido");
        return Integer(data, size);
      case 0x68:  // BITN
        if (size != 1) throw ProtocolError("bit de tamanho inválido");
        return std::string(data[0] ? "1" : "0");
      case 0x6A:
      case 0x6C:  // DECIMALN, NUMERICN
        if (size > 17) throw ProtocolError("número longo demais");
        return Numeric(data, size, scale);
      default:
        Unsupported(type);
    }
  }

  std::optional<std::string> TypedValue() {
    const std::uint8_t type = reader_.U8();
    switch (type) {
      case 0x1F:
        return std::nullopt;  // NULL type
      case 0x30:
        return Fixed(1);
      case 0x32: {
        const std::uint8_t bit = reader_.U8();
        return std::string(bit ? "1" : "0");
      }
      case 0x34:
        return Fixed(2);
      case 0x38:
        return Fixed(4);
      case 0x7F:
        return Fixed(8);
      case 0x26:
      case 0x68: {
        reader_.U8();  // maximum size
        return SizedValue(type, 0);
      }
      case 0x6A:
      case 0x6C: {
        reader_.U8();  // maximum size
        reader_.U8();  // precision
        const int scale = reader_.U8();
        if (scale > 38) throw ProtocolError("escala inválida");
        return SizedValue(type, scale);
      }
      case 0xA7:
      case 0xAF:
      case 0xE7:
      case 0xEF:
        return ShortText(type);
      case 0x23:
      case 0x63:
        return LongText(type);
      default:
        Unsupported(type);
    }
  }

  std::optional<std::string> SizedValue(std::uint8_t type, int scale) {
    const std::uint8_t size = reader_.U8();
    if (size == 0) return std::nullopt;
    return Sized(reader_.Take(size), size, type, scale);
  }

  std::optional<std::string> ShortText(std::uint8_t type) {
    const bool wide = type == 0xE7 || type == 0xEF;
    const std::uint16_t maximum = reader_.U16();
    reader_.Skip(5);  // collation
    if (maximum == 0xFFFF) return Chunked(wide);
    const std::uint16_t size = reader_.U16();
    if (size == kNullLength) return std::nullopt;
    const std::uint8_t* data = reader_.Take(size);
    return wide ? Utf16Text(data, size) : SingleByteText(data, size);
  }

  // varchar(max) and nvarchar(max): a total length, then chunks until an empty one.
  std::optional<std::string> Chunked(bool wide) {
    const std::optional<Bytes> data = Chunks();
    if (!data) return std::nullopt;
    return wide ? Utf16Text(data->data(), data->size())
                : SingleByteText(data->data(), data->size());
  }

  std::optional<Bytes> Chunks() {
    const std::uint64_t total = reader_.U64();
    if (total == ~0ULL) return std::nullopt;
    Bytes data;
    while (true) {
      const std::uint32_t chunk = reader_.U32();
      if (chunk == 0) break;
      const std::uint8_t* part = reader_.Take(chunk);
      data.insert(data.end(), part, part + chunk);
    }
    return data;
  }

  std::optional<std::string> LongText(std::uint8_t type) {
    reader_.U32();    // maximum size
    reader_.Skip(5);  // collation
    const std::uint32_t size = reader_.U32();
    if (size == 0xFFFFFFFF) return std::nullopt;
    const std::uint8_t* data = reader_.Take(size);
    return type == 0x63 ? Utf16Text(data, size) : SingleByteText(data, size);
  }

  [[noreturn]] static void Unsupported(std::uint8_t type) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", type);
    throw ProtocolError(std::string("parâmetro de tipo ") + hex + " não suportado");
  }

  ByteReader reader_;
};

}  // namespace

std::size_t RequestDataStart(const Bytes& payload, int level) {
  if (level < 0x72) return 0;
  ByteReader reader(payload);
  const std::uint32_t total = reader.U32();
  if (total < 4 || total > payload.size()) throw ProtocolError("ALL_HEADERS fora do pacote");
  return total;
}

std::vector<RpcCall> ParseRpcRequest(const Bytes& payload, std::size_t start) {
  if (start > payload.size()) throw ProtocolError("pedido RPC truncado");
  return RpcReader(payload, start).Read();
}

}  // namespace platform::local::tds
