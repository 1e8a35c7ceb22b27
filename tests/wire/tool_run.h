// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace test {

struct ToolResult {
  int exitCode = -1;
  std::string out;  // standard output and error together
};

// Runs a client tool with `input` on its standard input and extra environment variables; fails
// the test when it does not end within 30 s.
ToolResult RunTool(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& input,
                   const std::vector<std::pair<std::string, std::string>>& environment = {});

}  // namespace test
