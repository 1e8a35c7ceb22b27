// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>
#include <string>

namespace platform::settings {

// The two typed passwords differ, or standard input ended before a line was read.
class PromptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads a new password from standard input, as the console gives it (console_text.h). On a
// console or terminal it asks twice on standard error with the echo off and raises PromptError
// when the two differ; otherwise it reads one line. The line break (LF or CR LF) is not part of
// the password. A line read from a pipe or a file that ends in a blank is refused, with how to
// write it for `utilbd-config set COMMAND`; a typed password keeps its blanks.
std::string PromptNewPassword(const std::string& command);

}  // namespace platform::settings
