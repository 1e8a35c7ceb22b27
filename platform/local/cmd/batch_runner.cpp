#include "platform/local/cmd/batch_runner.h"

#include <sstream>

#include "common/text.h"
#include "platform/local/cmd/crt_arguments.h"

namespace platform::local {

namespace {

constexpr const char* kPausePrompt = "Pressione qualquer tecla para continuar. . .";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string NotRecognised(const std::string& command) {
  return "'" + command +
         "' não é reconhecido como um comando interno\n"
         "ou externo, um programa operável ou um arquivo em lotes.\n";
}

bool IsCommand(const std::string& word, const char* name) {
  return common::EqualsIgnoringAsciiCase(word, name);
}

int RunCommand(const std::string& line, const BatchHost& host) {
  const std::size_t end = line.find_first_of(" \t");
  const std::string command = line.substr(0, end);
  const std::string tail = end == std::string::npos ? "" : line.substr(end);
  if (IsCommand(command, "OSQL") || IsCommand(command, "OSQL.EXE")) {
    host.out.flush();
    return host.runClient(SplitCrtArguments(tail));
  }
  if (IsCommand(command, "PAUSE")) {
    host.out << kPausePrompt << std::flush;
    host.waitForKey();
    host.out << "\n";
    return 0;
  }
  if (IsCommand(command, "REM")) return 0;
  host.err << NotRecognised(command) << std::flush;
  return 1;
}

}  // namespace

int RunBatchText(const std::string& text, const std::vector<std::string>& batchArguments,
                 const BatchHost& host) {
  int exitCode = 0;
  for (const std::string& raw : Lines(text)) {
    std::string line = common::Trim(ExpandBatchLine(raw, host.variable, batchArguments));
    if (line.empty()) continue;
    const bool silent = line.front() == '@';
    if (silent) line = common::Trim(line.substr(1));
    if (line.empty()) continue;
    if (!silent) host.out << "\n" << host.currentFolder << ">" << line << "\n";
    exitCode = RunCommand(line, host);
  }
  return exitCode;
}

}  // namespace platform::local
