// SPDX-License-Identifier: MIT
#include "platform/local/cmd/batch_runner.h"

#include <algorithm>

#include "common/text.h"
#include "platform/local/cmd/crt_arguments.h"
#include "platform/local/offered_clients.h"

namespace platform::local {

namespace {

constexpr const char* kPausePrompt = "Pressione qualquer tecla para continuar. . .";
constexpr const char* kLineTooLong = "A linha de entrada é muito longa.";

// CR LF, LF and a lone CR each end a line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

// Characters, not bytes: UTF-8 continuation bytes do not count.
std::size_t CharacterCount(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

void CheckLength(const std::string& line) {
  if (CharacterCount(line) > kMaxBatchLineLength) throw BatchError(kLineTooLong);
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
  const bool osql = IsCommand(command, "OSQL") || IsCommand(command, "OSQL.EXE");
  const bool sqlcmd = IsCommand(command, "SQLCMD") || IsCommand(command, "SQLCMD.EXE");
  if ((osql && StandInOffersClient("OSQL")) || (sqlcmd && StandInOffersClient("SQLCMD"))) {
    host.out.flush();
    std::vector<std::string> arguments = SplitCrtArguments(tail);
    if (sqlcmd) arguments.insert(arguments.begin(), "--sqlcmd");
    return host.runClient(arguments);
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
  const std::vector<std::string> lines = Lines(text);
  std::for_each(lines.begin(), lines.end(), CheckLength);
  int exitCode = 0;
  const VariableLookup variable = [&](const std::string& name) {
    const std::optional<std::string> value = host.variable(name);
    if (value || !common::EqualsIgnoringAsciiCase(name, "ERRORLEVEL")) return value;
    return std::optional<std::string>(std::to_string(exitCode));
  };
  for (const std::string& raw : lines) {
    const std::string expanded = ExpandBatchLine(raw, variable, batchArguments);
    CheckLength(expanded);
    std::string line = common::Trim(expanded);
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
