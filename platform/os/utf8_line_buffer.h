// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <streambuf>
#include <string>
#include <string_view>

namespace platform::os {

// A stream buffer that hands UTF-8 text on in pieces a converter can take: never a character
// cut in two. It passes everything up to the last line break at once, the rest at a flush (an
// unfinished character waits for its other bytes) or once it grows past a limit; all at the
// end.
class Utf8LineBuffer final : public std::streambuf {
 public:
  using Sink = std::function<void(std::string_view)>;

  explicit Utf8LineBuffer(Sink sink) : sink_(std::move(sink)) {}
  ~Utf8LineBuffer() override;
  Utf8LineBuffer(const Utf8LineBuffer&) = delete;
  Utf8LineBuffer& operator=(const Utf8LineBuffer&) = delete;

 protected:
  int_type overflow(int_type character) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  void Pass(std::size_t count);

  Sink sink_;
  std::string pending_;
};

// How many of the bytes form whole UTF-8 characters: the text without a trailing, unfinished
// sequence. Ill-formed bytes count as whole, so that they never wait.
std::size_t CompleteUtf8Prefix(std::string_view text);

}  // namespace platform::os
