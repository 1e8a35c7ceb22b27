// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform::local::tds {

using Bytes = std::vector<std::uint8_t>;

// A client's bytes that break the protocol; the connection is closed with what() in the log.
class ProtocolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// At most `largestUnits` UTF-16 code units of the text, never ending in half a surrogate pair.
std::u16string Utf16Cut(std::string_view utf8, std::size_t largestUnits);

// Appends little-endian values and texts, the protocol's byte order inside a message.
class ByteWriter {
 public:
  void U8(std::uint8_t value) { bytes_.push_back(value); }
  void U16(std::uint16_t value);
  void U32(std::uint32_t value);
  void U64(std::uint64_t value);
  void U16BigEndian(std::uint16_t value);
  void U32BigEndian(std::uint32_t value);
  void Raw(const std::uint8_t* data, std::size_t size) {
    bytes_.insert(bytes_.end(), data, data + size);
  }
  void Raw(const Bytes& data) { Raw(data.data(), data.size()); }
  // `count` more bytes, written through the pointer (good until the next append).
  std::uint8_t* Extend(std::size_t count) {
    bytes_.resize(bytes_.size() + count);
    return bytes_.data() + bytes_.size() - count;
  }
  // A text preceded by its length in characters: one byte (B_VARCHAR) or two (US_VARCHAR),
  // cut to what the length can count (or to `largestUnits`).
  void BVarChar(std::string_view utf8);
  void UsVarChar(std::string_view utf8, std::size_t largestUnits = 65535);

  std::size_t Size() const { return bytes_.size(); }
  const Bytes& Data() const { return bytes_; }
  Bytes Take() { return std::move(bytes_); }

 private:
  Bytes bytes_;
};

// Reads little-endian values from a message; reading past its end raises ProtocolError.
class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  explicit ByteReader(const Bytes& bytes) : ByteReader(bytes.data(), bytes.size()) {}

  std::uint8_t U8();
  std::uint8_t PeekU8() const;
  std::uint16_t U16();
  std::uint32_t U32();
  std::uint64_t U64();
  std::uint16_t U16BigEndian();
  // `characters` UTF-16 code units, as UTF-8.
  std::string Ucs2(std::size_t characters);
  std::string BVarChar();
  const std::uint8_t* Take(std::size_t count);
  void Skip(std::size_t count) { Take(count); }

  std::size_t Remaining() const { return size_ - at_; }
  bool AtEnd() const { return at_ == size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace platform::local::tds
