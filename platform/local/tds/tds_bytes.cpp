// SPDX-License-Identifier: MIT
#include "platform/local/tds/tds_bytes.h"

#include <algorithm>

#include "common/utf8.h"

namespace platform::local::tds {

// Turns integers and texts into message bytes and back. Each wider write splits into two narrower
// ones, low half first, or high half first in the BigEndian forms, down to U8. Texts become UTF-16
// and are cut before their length is written, so the prefix matches the units that follow. On the
// reading side, whatever advances the position goes through Take, which checks the bounds first.
void ByteWriter::U16(std::uint16_t value) {
  U8(static_cast<std::uint8_t>(value));
  U8(static_cast<std::uint8_t>(value >> 8));
}

void ByteWriter::U32(std::uint32_t value) {
  U16(static_cast<std::uint16_t>(value));
  U16(static_cast<std::uint16_t>(value >> 16));
}

void ByteWriter::U64(std::uint64_t value) {
  U32(static_cast<std::uint32_t>(value));
  U32(static_cast<std::uint32_t>(value >> 32));
}

void ByteWriter::U16BigEndian(std::uint16_t value) {
  U8(static_cast<std::uint8_t>(value >> 8));
  U8(static_cast<std::uint8_t>(value));
}

void ByteWriter::U32BigEndian(std::uint32_t value) {
  U16BigEndian(static_cast<std::uint16_t>(value >> 16));
  U16BigEndian(static_cast<std::uint16_t>(value));
}

std::u16string Utf16Cut(std::string_view utf8, std::size_t largestUnits) {
  std::u16string text = common::Utf16(utf8);
  if (text.size() <= largestUnits) return text;
  // Dropping a split pair can leave one unit less than the limit: a high surrogate at index 254 of
  // a 255-unit cut gives 254 units.
  text.resize(largestUnits);
  // Never half a surrogate pair.
  if (!text.empty() && text.back() >= 0xD800 && text.back() < 0xDC00) text.pop_back();
  return text;
}

void ByteWriter::BVarChar(std::string_view utf8) {
  const std::u16string text = Utf16Cut(utf8, 255);
  U8(static_cast<std::uint8_t>(text.size()));
  for (const char16_t unit : text) U16(unit);
}

void ByteWriter::UsVarChar(std::string_view utf8, std::size_t largestUnits) {
  const std::u16string text = Utf16Cut(utf8, std::min<std::size_t>(largestUnits, 65535));
  U16(static_cast<std::uint16_t>(text.size()));
  for (const char16_t unit : text) U16(unit);
}

const std::uint8_t* ByteReader::Take(std::size_t count) {
  // at_ never passes size_, so this subtraction cannot wrap, whereas at_ + count could for a huge
  // count.
  if (count > size_ - at_) throw ProtocolError("mensagem truncada");
  const std::uint8_t* start = data_ + at_;
  at_ += count;
  return start;
}

std::uint8_t ByteReader::U8() {
  return *Take(1);
}

std::uint8_t ByteReader::PeekU8() const {
  if (at_ == size_) throw ProtocolError("mensagem truncada");
  return data_[at_];
}

std::uint16_t ByteReader::U16() {
  const std::uint8_t* p = Take(2);
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t ByteReader::U32() {
  // The low half is read in its own statement because C++ does not fix the order in which the
  // operands of | are evaluated.
  const std::uint32_t low = U16();
  return low | (static_cast<std::uint32_t>(U16()) << 16);
}

std::uint64_t ByteReader::U64() {
  const std::uint64_t low = U32();
  return low | (static_cast<std::uint64_t>(U32()) << 32);
}

std::uint16_t ByteReader::U16BigEndian() {
  const std::uint8_t* p = Take(2);
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

std::string ByteReader::Ucs2(std::size_t characters) {
  // Checked before the allocation, and by halving what remains so that no doubling can overflow: 5
  // bytes left allow 2 characters.
  if (characters > Remaining() / 2) throw ProtocolError("texto além do fim da mensagem");
  std::u16string text(characters, u'\0');
  for (char16_t& unit : text) unit = U16();
  return common::Utf8(text);
}

std::string ByteReader::BVarChar() {
  return Ucs2(U8());
}

}  // namespace platform::local::tds
