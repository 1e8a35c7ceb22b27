// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/code_page_tables.h"

namespace common {

// A code page number we have no table for.
class CodePageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A single-byte code page: the console's (437, 850) or the ANSI one (1252). Bytes below 0x80
// are ASCII in all of them.
class CodePage {
 public:
  // Raises CodePageError for a number other than 437, 850 and 1252.
  static CodePage Numbered(int number);

  int Number() const { return number_; }
  bool Holds(char32_t character) const;
  // A letter (Unicode category L) that the code page holds.
  bool HoldsLetter(char32_t character) const;

  // The first character of the UTF-8 text that the code page cannot hold (kIllFormed for an
  // ill-formed part); nullopt when it holds them all.
  std::optional<char32_t> FirstUnheld(std::string_view utf8) const;
  // The text in the code page; nullopt when FirstUnheld finds a character. Nothing is ever
  // replaced by a look-alike or "?".
  std::optional<std::string> Encode(std::string_view utf8) const;
  // Every byte stands for one character.
  std::string Decode(std::string_view bytes) const;

 private:
  CodePage(int number, const code_page_tables::UpperHalf& upperHalf)
      : number_(number), upperHalf_(&upperHalf) {}

  std::optional<char> ByteOf(char32_t character) const;

  int number_;
  const code_page_tables::UpperHalf* upperHalf_;
};

}  // namespace common
