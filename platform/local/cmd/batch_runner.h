// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/local/cmd/batch_expansion.h"

namespace platform::local {

// The interpreter refuses the batch file or one of its lines; what() is its complaint.
class BatchError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The longest line the interpreter takes, before and after expansion, in characters.
inline constexpr std::size_t kMaxBatchLineLength = 8191;

// What the batch runner needs of its surroundings.
struct BatchHost {
  VariableLookup variable;
  // Runs the client with its arguments and returns its exit code.
  std::function<int(const std::vector<std::string>&)> runClient;
  // Waits for one key; returns at once when there is no terminal.
  std::function<void()> waitForKey;
  std::ostream& out;
  std::ostream& err;
  std::string currentFolder;  // shown in the echo's prompt
};

// Runs the lines of a batch file (UTF-8; CR LF, LF or CR ends a line): each line is expanded,
// echoed after the prompt (unless it starts with "@" or ECHO OFF is in force), and run: OSQL and
// SQLCMD when offered (offered_clients.h; SQLCMD as the client's --sqlcmd), and, in any letter
// case, PAUSE, REM, ECHO, IF [NOT] ERRORLEVEL n, IF [NOT] DEFINED name, GOTO label and
// GOTO :EOF, lines ":label" naming where a GOTO goes; other commands get the interpreter's
// complaint and the next line runs. Only a program sets the error level, which %ERRORLEVEL%
// shows unless the environment defines it. Raises BatchError, before running anything, when a
// line is longer than kMaxBatchLineLength, and stops with it when an expanded line is. A GOTO to
// a label the file lacks, or an IF it cannot read, ends the batch with the interpreter's
// complaint and error level 1. Returns the last error level.
int RunBatchText(const std::string& text, const std::vector<std::string>& batchArguments,
                 const BatchHost& host);

}  // namespace platform::local
