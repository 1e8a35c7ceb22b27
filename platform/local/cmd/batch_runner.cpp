// SPDX-License-Identifier: MIT
#include "platform/local/cmd/batch_runner.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "common/text.h"
#include "platform/local/cmd/crt_arguments.h"
#include "platform/local/offered_clients.h"

namespace platform::local {

namespace {

constexpr const char* kPausePrompt = "Pressione qualquer tecla para continuar. . .";
constexpr const char* kLineTooLong = "A linha de entrada é muito longa.";
constexpr const char* kBadSyntax = "A sintaxe do comando está incorreta.\n";
constexpr const char* kNoSuchLabel =
    "O sistema não pode encontrar o rótulo do lote especificado - ";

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

// The first word of a text and what follows it, blanks before the rest dropped.
std::pair<std::string, std::string> SplitWord(const std::string& text) {
  const std::size_t end = text.find_first_of(" \t");
  if (end == std::string::npos) return {text, ""};
  const std::size_t rest = text.find_first_not_of(" \t", end);
  return {text.substr(0, end), rest == std::string::npos ? "" : text.substr(rest)};
}

// A label line is ":" and the label's name up to the first blank; names ignore letter case.
std::optional<std::string> LabelOf(const std::string& line) {
  const std::string trimmed = common::Trim(line);
  if (!trimmed.starts_with(':')) return std::nullopt;
  return SplitWord(trimmed.substr(1)).first;
}

// Where the batch goes after a line: on to the next, to a label, or to its end.
struct Flow {
  enum Kind { kNext, kGoto, kEnd };
  Kind kind = kNext;
  std::string label;
};

// The batch being run: its lines, where it stands, the error level and the echo.
class BatchRun {
 public:
  BatchRun(const std::string& text, const std::vector<std::string>& batchArguments,
           const BatchHost& host)
      : lines_(Lines(text)), batchArguments_(batchArguments), host_(host) {
    std::for_each(lines_.begin(), lines_.end(), CheckLength);
  }

  int Run() {
    const VariableLookup variable = [&](const std::string& name) { return Variable(name); };
    for (std::size_t at = 0; at < lines_.size(); ++at) {
      if (LabelOf(lines_[at])) continue;
      const std::string expanded = ExpandBatchLine(lines_[at], variable, batchArguments_);
      CheckLength(expanded);
      const Flow flow = RunLine(common::Trim(expanded));
      if (flow.kind == Flow::kEnd) break;
      if (flow.kind == Flow::kGoto) {
        const std::optional<std::size_t> target = FindLabel(flow.label, at);
        if (!target) {
          Stop(std::string(kNoSuchLabel) + flow.label + "\n");
          break;
        }
        at = *target;
      }
    }
    return errorLevel_;
  }

 private:
  // The interpreter's complaint; the batch ends with error level 1.
  Flow Stop(const std::string& complaint) {
    host_.err << complaint << std::flush;
    errorLevel_ = 1;
    return {Flow::kEnd, {}};
  }

  std::optional<std::string> Variable(const std::string& name) const {
    const std::optional<std::string> value = host_.variable(name);
    if (value || !common::EqualsIgnoringAsciiCase(name, "ERRORLEVEL")) return value;
    return std::to_string(errorLevel_);
  }

  Flow RunLine(std::string line) {
    if (line.empty()) return {};
    const bool silent = line.front() == '@';
    if (silent) line = common::Trim(line.substr(1));
    if (line.empty()) return {};
    if (!silent && echo_) host_.out << "\n" << host_.currentFolder << ">" << line << "\n";
    return RunCommand(line);
  }

  Flow RunCommand(const std::string& line) {
    const auto [command, rest] = SplitWord(line);
    if (IsCommand(command, "IF")) return RunIf(rest);
    if (IsCommand(command, "GOTO")) return Goto(rest);
    if (IsCommand(command, "ECHO") || IsCommand(command, "ECHO.")) {
      Echo(command, rest);
      return {};
    }
    if (IsCommand(command, "PAUSE")) {
      host_.out << kPausePrompt << std::flush;
      host_.waitForKey();
      host_.out << "\n";
      return {};
    }
    if (IsCommand(command, "REM")) return {};
    errorLevel_ = RunProgram(line, command);
    return {};
  }

  int RunProgram(const std::string& line, const std::string& command) {
    const bool osql = IsCommand(command, "OSQL") || IsCommand(command, "OSQL.EXE");
    const bool sqlcmd = IsCommand(command, "SQLCMD") || IsCommand(command, "SQLCMD.EXE");
    if ((osql && StandInOffersClient("OSQL")) || (sqlcmd && StandInOffersClient("SQLCMD"))) {
      host_.out.flush();
      std::vector<std::string> arguments = SplitCrtArguments(line.substr(command.size()));
      if (sqlcmd) arguments.insert(arguments.begin(), "--sqlcmd");
      return host_.runClient(arguments);
    }
    host_.err << NotRecognised(command) << std::flush;
    return 1;
  }

  // IF [NOT] ERRORLEVEL n command: true when the level is n or more. IF [NOT] DEFINED name
  // command: true when the variable holds a value, as an empty one does not exist there.
  Flow RunIf(const std::string& text) {
    std::pair<std::string, std::string> condition = SplitWord(text);
    const bool negated = IsCommand(condition.first, "NOT");
    if (negated) condition = SplitWord(condition.second);
    const std::string& word = condition.first;
    const auto [operand, command] = SplitWord(condition.second);
    std::optional<bool> holds;
    if (IsCommand(word, "ERRORLEVEL")) {
      int level = 0;
      const auto [end, error] =
          std::from_chars(operand.data(), operand.data() + operand.size(), level);
      if (error == std::errc() && end == operand.data() + operand.size()) {
        holds = errorLevel_ >= level;
      }
    } else if (IsCommand(word, "DEFINED") && !operand.empty()) {
      const std::optional<std::string> value = host_.variable(operand);
      holds = value && !value->empty();
    }
    if (!holds || command.empty()) {
      return Stop(kBadSyntax);
    }
    if (*holds == negated) return {};
    return RunCommand(command);
  }

  // GOTO :EOF ends the batch; any other label is looked for after the line, then from the top.
  Flow Goto(const std::string& text) {
    std::string label = SplitWord(text).first;
    if (label.starts_with(':')) label.erase(0, 1);
    if (label.empty()) {
      return Stop(kBadSyntax);
    }
    if (IsCommand(label, "EOF")) return {Flow::kEnd, {}};
    return {Flow::kGoto, label};
  }

  std::optional<std::size_t> FindLabel(const std::string& label, std::size_t from) const {
    for (std::size_t step = 1; step <= lines_.size(); ++step) {
      const std::size_t at = (from + step) % lines_.size();
      const std::optional<std::string> name = LabelOf(lines_[at]);
      if (name && common::EqualsIgnoringAsciiCase(*name, label)) return at;
    }
    return std::nullopt;
  }

  // ECHO OFF and ON switch the echo of lines; ECHO. is an empty line; a bare ECHO tells the state.
  void Echo(const std::string& command, const std::string& text) {
    if (IsCommand(command, "ECHO.")) {
      host_.out << text << "\n";
    } else if (text.empty()) {
      host_.out << (echo_ ? "ECHO está ativado.\n" : "ECHO está desativado.\n");
    } else if (IsCommand(text, "OFF") || IsCommand(text, "ON")) {
      echo_ = IsCommand(text, "ON");
    } else {
      host_.out << text << "\n";
    }
    host_.out.flush();
  }

  std::vector<std::string> lines_;
  const std::vector<std::string>& batchArguments_;
  const BatchHost& host_;
  int errorLevel_ = 0;
  bool echo_ = true;
};

}  // namespace

int RunBatchText(const std::string& text, const std::vector<std::string>& batchArguments,
                 const BatchHost& host) {
  return BatchRun(text, batchArguments, host).Run();
}

}  // namespace platform::local
