// SPDX-License-Identifier: MIT
#include "platform/local/cmd/crt_arguments.h"

namespace platform::local {

namespace {

// Splits a command tail in one pass from left to right, with at_ as the shared read position that
// each helper moves past what it has consumed. Run skips blanks and collects arguments, while
// NextArgument keeps the quoting state and hands it to Backslashes and Quote by reference.
bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

class ArgumentSplitter {
 public:
  explicit ArgumentSplitter(std::string_view text) : text_(text) {}

  std::vector<std::string> Run() {
    std::vector<std::string> arguments;
    while (true) {
      while (at_ < text_.size() && IsBlank(text_[at_])) ++at_;
      if (at_ == text_.size()) return arguments;
      arguments.push_back(NextArgument());
    }
  }

 private:
  std::string NextArgument() {
    std::string argument;
    bool quoted = false;
    // A blank ends the argument only outside quotes; an unclosed quote runs to the end of the
    // text. A lone "" still yields an empty argument.
    while (at_ < text_.size() && (quoted || !IsBlank(text_[at_]))) {
      const char c = text_[at_];
      if (c == '\\') {
        Backslashes(argument, quoted);
      } else if (c == '"') {
        Quote(argument, quoted);
      } else {
        argument += c;
        ++at_;
      }
    }
    return argument;
  }

  void Backslashes(std::string& argument, bool& quoted) {
    std::size_t count = 0;
    while (at_ < text_.size() && text_[at_] == '\\') {
      ++count;
      ++at_;
    }
    const bool beforeQuote = at_ < text_.size() && text_[at_] == '"';
    if (!beforeQuote) {
      argument.append(count, '\\');
      return;
    }
    // Three backslashes and a quote give one backslash and a literal quote; with two, the quote
    // toggles quoting instead.
    argument.append(count / 2, '\\');
    if (count % 2 == 1) {
      argument += '"';
      ++at_;
    } else {
      Quote(argument, quoted);
    }
  }

  void Quote(std::string& argument, bool& quoted) {
    ++at_;
    if (quoted && at_ < text_.size() && text_[at_] == '"') {
      argument += '"';
      ++at_;
      return;
    }
    quoted = !quoted;
  }

  // Only a view, so the caller's text must outlive the splitter.
  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::vector<std::string> SplitCrtArguments(std::string_view commandTail) {
  return ArgumentSplitter(commandTail).Run();
}

}  // namespace platform::local
