// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace platform::local {

enum class CmdRequest { kRunBatch, kShowHelp, kShowVersion, kUsageError };

// What utilbd-cmd's command line asks for.
struct CmdCommandLine {
  CmdRequest request = CmdRequest::kRunBatch;
  // The batch file, then its arguments (%0, %1, ...), for kRunBatch.
  std::vector<std::string> batchArguments;
  // Names the offending argument, for kUsageError.
  std::string complaint;
};

// Reads the arguments after the program name. "/?", "--help" and "--version" count only as the
// first argument; "--" before the file lets its name begin with "--".
CmdCommandLine ReadCmdArguments(const std::vector<std::string>& arguments);

// The synopsis, printed after a usage error, and the whole help text.
extern const char* const kCmdUsage;
extern const char* const kCmdHelp;

}  // namespace platform::local
