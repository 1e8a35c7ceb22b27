// SPDX-License-Identifier: MIT
#include "platform/os/utf8_line_buffer.h"

namespace platform::os {
namespace {

// Long output without line breaks (a wide result row) still goes out in bounded pieces.
constexpr std::size_t kMostPending = 64 * 1024;

// The length a lead byte announces; 1 for anything that cannot start a longer sequence.
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC2) return 2;
  return 1;
}

}  // namespace

std::size_t CompleteUtf8Prefix(std::string_view text) {
  // Only the last three bytes can belong to an unfinished sequence.
  const std::size_t earliest = text.size() > 3 ? text.size() - 3 : 0;
  for (std::size_t at = text.size(); at > earliest; --at) {
    const auto byte = static_cast<unsigned char>(text[at - 1]);
    if ((byte & 0xC0) == 0x80) continue;
    const std::size_t start = at - 1;
    return text.size() - start < SequenceLength(byte) ? start : text.size();
  }
  return text.size();
}

Utf8LineBuffer::~Utf8LineBuffer() {
  Pass(pending_.size());
}

void Utf8LineBuffer::Pass(std::size_t count) {
  if (count == 0) return;
  const std::string piece = pending_.substr(0, count);
  pending_.erase(0, count);
  sink_(piece);
}

Utf8LineBuffer::int_type Utf8LineBuffer::overflow(int_type character) {
  if (traits_type::eq_int_type(character, traits_type::eof()))
    return traits_type::not_eof(character);
  const char byte = traits_type::to_char_type(character);
  xsputn(&byte, 1);
  return character;
}

std::streamsize Utf8LineBuffer::xsputn(const char* text, std::streamsize count) {
  pending_.append(text, static_cast<std::size_t>(count));
  if (const std::size_t lineEnd = pending_.rfind('\n'); lineEnd != std::string::npos) {
    Pass(lineEnd + 1);
  }
  if (pending_.size() > kMostPending) Pass(CompleteUtf8Prefix(pending_));
  return count;
}

int Utf8LineBuffer::sync() {
  Pass(CompleteUtf8Prefix(pending_));
  return 0;
}

}  // namespace platform::os
