// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace test {

struct ProcessResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs a program to its end with extra environment variables and stdin closed; fails the test
// when it cannot start or does not end within a minute. Its output is read as a console shows
// it (console_bytes.h).
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::pair<std::string, std::string>>& environment,
                         const std::string& workingFolder = "");

// The same with the output's bytes as the program wrote them (line ends aside).
ProcessResult RunProcessBytes(const std::string& program, const std::vector<std::string>& arguments,
                              const std::vector<std::pair<std::string, std::string>>& environment,
                              const std::string& workingFolder = "");

}  // namespace test
