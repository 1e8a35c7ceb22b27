// SPDX-License-Identifier: MIT
#include "common/text.h"

namespace common {
namespace {

// Provides byte-wise text helpers that keep no state and consult no locale. Trim and IsBlank take
// the codes 0 to 32 as blank, comparing them unsigned so that UTF-8 bytes from 0x80 up are not
// trimmed. Upper-casing and comparison change a to z alone, which leaves accented letters as they
// are.
bool IsTrimmable(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

std::string Trim(std::string_view text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && IsTrimmable(text[first])) ++first;
  while (last > first && IsTrimmable(text[last - 1])) --last;
  return std::string(text.substr(first, last - first));
}

bool IsBlank(std::string_view text) {
  for (char c : text) {
    if (!IsTrimmable(c)) return false;
  }
  return true;
}

std::string UpperCase(std::string text) {
  for (char& c : text) c = AsciiUpper(c);
  return text;
}

char32_t UpperCase(char32_t character) {
  return character >= U'a' && character <= U'z' ? character - U'a' + U'A' : character;
}

bool EqualsIgnoringAsciiCase(std::string_view left, std::string_view right) {
  if (left.size() != right.size()) return false;
  for (std::size_t i = 0; i < left.size(); ++i) {
    if (AsciiUpper(left[i]) != AsciiUpper(right[i])) return false;
  }
  return true;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  // An empty pattern would match at each start without advancing it, and the loop would not end.
  if (from.empty()) return std::string(text);
  std::string result;
  std::size_t start = 0;
  for (std::size_t hit = text.find(from); hit != std::string_view::npos;
       hit = text.find(from, start)) {
    result.append(text.substr(start, hit - start)).append(to);
    // The search goes on in the source after the match, so inserted text is not searched again:
    // doubling "]" in "a]b" gives "a]]b" and stops.
    start = hit + from.size();
  }
  result.append(text.substr(start));
  return result;
}

}  // namespace common
