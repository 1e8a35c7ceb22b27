// SPDX-License-Identifier: MIT
#include "platform/os/windows_text.h"

#include <windows.h>

namespace platform::os::windows_text {

// Converts between a code page's bytes and UTF-16, each way with two calls: the first measures,
// the second fills a string of that size. Lengths are passed explicitly, so the input needs no
// terminator and none is counted in the result.
std::wstring Wide(std::string_view bytes, unsigned codePage, unsigned long flags) {
  if (bytes.empty()) return {};
  const int length = static_cast<int>(bytes.size());
  const int size = ::MultiByteToWideChar(codePage, flags, bytes.data(), length, nullptr, 0);
  // A failed conversion, such as ill-formed bytes under a strict flag, gives an empty string.
  if (size <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(codePage, flags, bytes.data(), length, wide.data(), size);
  return wide;
}

std::string Narrow(std::wstring_view wide, unsigned codePage) {
  // The API treats a zero length as an error, so empty text returns early.
  if (wide.empty()) return {};
  const int length = static_cast<int>(wide.size());
  const int size =
      ::WideCharToMultiByte(codePage, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(codePage, 0, wide.data(), length, bytes.data(), size, nullptr, nullptr);
  return bytes;
}

}  // namespace platform::os::windows_text
