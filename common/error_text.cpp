// SPDX-License-Identifier: MIT
#include "common/error_text.h"

namespace common {

// Compares the last byte as unsigned, so a letter, a digit or the end of an accented character
// gains a ".", as does "?", while a final "!" or "." and an empty message stay unchanged.
std::string DefaultErrorText(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

}  // namespace common
