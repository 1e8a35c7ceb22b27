// SPDX-License-Identifier: MIT
#include "batch_reading.h"

#include <algorithm>
#include <cctype>
#include <cstddef>

namespace test {
namespace {

// "%%" is "%", "%NAME%" the variable or nothing, "%1" a batch argument (none here); a lone
// "%" is dropped.
std::string ExpandPercents(const std::string& line,
                           const std::map<std::string, std::string>& variables) {
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '%') {
      out += line[i];
      continue;
    }
    // A doubled sign is tested before the name search; otherwise "%%" would be looked up as a
    // variable with an empty name. For example "100%%" gives "100%".
    if (i + 1 < line.size() && line[i + 1] == '%') {
      out += '%';
      ++i;
    } else if (i + 1 < line.size() &&
               (std::isdigit(static_cast<unsigned char>(line[i + 1])) || line[i + 1] == '*')) {
      ++i;
    } else {
      // The name runs up to the next "%": in "a%X%b" with X set to 1, i is 1 and close is 3, so
      // "X" is looked up and the line becomes "a1b".
      const std::size_t close = line.find('%', i + 1);
      if (close == std::string::npos) break;
      const auto found = variables.find(line.substr(i + 1, close - i - 1));
      if (found != variables.end()) out += found->second;
      // Going on after the closing sign keeps that sign from opening another name.
      i = close;
    }
  }
  return out;
}

// Outside double quotes "^" takes the next character literally and & | < > are operators.
std::string ResolveOperators(const std::string& line) {
  std::string out;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') quoted = !quoted;
    // The character after "^" is copied without passing the quote test, so "^"" does not open a
    // quoted stretch. A "^" that ends the line has nothing to take and is copied as it is.
    if (!quoted && c == '^' && i + 1 < line.size()) {
      out += line[++i];
    } else if (!quoted && (c == '&' || c == '|' || c == '<' || c == '>')) {
      // The blanks around the word make SplitArguments give it as an argument of its own: "a>b"
      // becomes "a", "<operator>", "b".
      out += " <operator> ";
    } else {
      out += c;
    }
  }
  return out;
}

// The Microsoft C runtime's rules: 2n backslashes before a quote give n and the quote acts,
// 2n+1 give n and a literal quote; "" inside quotes is one literal quote.
std::vector<std::string> SplitArguments(const std::string& tail) {
  std::vector<std::string> arguments;
  const std::size_t n = tail.size();
  std::size_t i = 0;
  while (true) {
    while (i < n && (tail[i] == ' ' || tail[i] == '\t')) ++i;
    if (i >= n) break;
    std::string argument;
    bool quoted = false;
    // A blank ends the argument only outside quotes. The argument is stored even if nothing was
    // collected, so a bare "" counts as one empty argument.
    while (i < n && (quoted || (tail[i] != ' ' && tail[i] != '\t'))) {
      if (tail[i] == '\\') {
        std::size_t slashes = 0;
        for (; i < n && tail[i] == '\\'; ++i) ++slashes;
        const bool beforeQuote = i < n && tail[i] == '"';
        // Three backslashes before a quote give one backslash and a literal quote. Two give one
        // backslash and leave the quote for the next pass, where it toggles quoting. With no quote
        // after them they are kept as they are, as in a path.
        argument.append(beforeQuote ? slashes / 2 : slashes, '\\');
        if (beforeQuote && slashes % 2 == 1) {
          argument += '"';
          ++i;
        }
      } else if (tail[i] == '"') {
        if (quoted && i + 1 < n && tail[i + 1] == '"') {
          argument += '"';
          ++i;
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        argument += tail[i++];
      }
    }
    arguments.push_back(argument);
  }
  return arguments;
}

bool IsNameCharacter(char c) {
  // std::isalnum needs a value in the unsigned char range. Bytes from 0x80 up count as name
  // characters, which keeps a UTF-8 accented letter inside one token.
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || c == '@' || c == '#' || c == '$' || u >= 0x80;
}

std::vector<std::string> SqlTokens(const std::string& statement) {
  std::vector<std::string> tokens;
  std::size_t i = 0;
  while (i < statement.size()) {
    const char c = statement[i];
    if (c == ' ' || c == '\t') {
      ++i;
    } else if (c == '\'') {
      std::string text = "'";
      for (++i; i < statement.size(); ++i) {
        if (statement[i] != '\'') {
          text += statement[i];
        } else if (i + 1 < statement.size() && statement[i + 1] == '\'') {
          text += '\'';
          ++i;
        } else {
          break;
        }
      }
      // The scan stops on the closing quote or at the end of the statement, and the suffix tells
      // the two apart in a comparison.
      tokens.push_back(text + (i < statement.size() ? "'" : " <unclosed>"));
      ++i;
    } else if (IsNameCharacter(c)) {
      std::size_t end = i;
      while (end < statement.size() && IsNameCharacter(statement[end])) ++end;
      tokens.push_back(statement.substr(i, end - i));
      i = end;
    } else {
      tokens.push_back(std::string(1, c));
      ++i;
    }
  }
  return tokens;
}

ReadLine ReadCommand(const std::string& command) {
  std::string line = command;
  if (!line.empty() && line[0] == '@') line.erase(0, 1);
  ReadLine words;
  for (const std::string& argument : SplitArguments(line)) {
    // The "sql:" prefix means that a token is not mistaken for the option itself, so words after
    // the statement are plain again.
    if (!words.empty() && words.back() == "-Q") {
      for (std::string& token : SqlTokens(argument)) words.push_back("sql:" + token);
    } else {
      words.push_back(argument);
    }
  }
  return words;
}

}  // namespace

// Percent signs go first, so an operator brought in by a variable's value is found as well. Quotes
// have to survive until SplitArguments, which is the step that removes them.
std::vector<ReadLine> ReadBatch(const std::string& text,
                                const std::map<std::string, std::string>& variables) {
  std::vector<ReadLine> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    // find gives npos for a last line without a line feed, and min turns that into the end of the
    // text. A final line feed adds no empty entry, while a blank line in between does.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string line;
    for (std::size_t i = start; i < end; ++i) {
      if (text[i] != '\r') line += text[i];
    }
    lines.push_back(ReadCommand(ResolveOperators(ExpandPercents(line, variables))));
    start = end + 1;
  }
  return lines;
}

}  // namespace test
