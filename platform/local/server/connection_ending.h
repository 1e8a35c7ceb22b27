// SPDX-License-Identifier: MIT
#pragma once

#include <exception>
#include <string>

namespace platform::local {

// A connection refused: the client has been told what it could be told; the log says why.
struct ConnectionRefused {
  std::string reason;
};

// The log's words for how a connection ended, from what ended it: a refusal, a protocol error,
// a peer gone or another error. Anything else is thrown on.
std::string LogWordsForEnding(const std::exception_ptr& ending);

}  // namespace platform::local
