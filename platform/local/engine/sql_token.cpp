// SPDX-License-Identifier: MIT
#include "platform/local/engine/sql_token.h"

#include <algorithm>
#include <cctype>

#include "common/text.h"
#include "platform/local/storage/server_error.h"

namespace platform::local {

namespace {

// Cuts a statement into tokens in one pass from left to right. The loop in the scanner skips
// blanks, and Next then chooses the token by its first character and leaves the cursor just past
// it. Bound values enter here as finished string tokens, so quotes or keywords inside them are not
// read as syntax. Bytes from 0x80 up count as letters, which keeps UTF-8 names in one piece.
bool IsNameStart(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalpha(u) || c == '_' || c == '@' || c == '#' || u >= 0x80;
}

// Digits and "$" may continue a name but not begin one: "a$1" is one word, "$1" a symbol and a
// number.
bool IsNamePart(char c) {
  return IsNameStart(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '$';
}

class Scanner {
 public:
  Scanner(const std::string& text, const Parameters& parameters)
      : text_(text), parameters_(parameters) {}

  std::vector<SqlToken> Run() {
    std::vector<SqlToken> tokens;
    while (true) {
      SkipBlanksAndComments();
      if (at_ == text_.size()) return tokens;
      const int line = line_;
      tokens.push_back(Next());
      tokens.back().line = line;
    }
  }

 private:
  void Advance() {
    if (text_[at_] == '\n') ++line_;
    ++at_;
  }

  void SkipBlanksAndComments() {
    while (at_ < text_.size()) {
      if (static_cast<unsigned char>(text_[at_]) <= 32) {
        Advance();
      } else if (text_[at_] == '-' && Peek(1) == '-') {
        while (at_ < text_.size() && text_[at_] != '\n') ++at_;
      } else if (text_[at_] == '/' && Peek(1) == '*') {
        SkipBlockComment();
      } else {
        return;
      }
    }
  }

  // An unclosed comment runs to the end of the batch, as the server reads it.
  void SkipBlockComment() {
    int depth = 0;
    while (at_ < text_.size()) {
      if (text_[at_] == '/' && Peek(1) == '*') {
        ++depth;
        at_ += 2;
      } else if (text_[at_] == '*' && Peek(1) == '/') {
        at_ += 2;
        if (--depth == 0) return;
      } else {
        Advance();
      }
    }
  }

  SqlToken Next() {
    const char c = text_[at_];
    const bool unicodeString = (c == 'N' || c == 'n') && Peek(1) == '\'';
    if (unicodeString) {
      ++at_;
      SqlToken text = Quoted('\'', SqlToken::Kind::kString);
      text.unicode = true;
      return text;
    }
    if (c == '\'') return Quoted('\'', SqlToken::Kind::kString);
    if (c == '"') return Quoted('"', SqlToken::Kind::kQuotedName);
    if (c == '[') return Quoted(']', SqlToken::Kind::kBracketed);
    if (c == ':' && IsNameStart(Peek(1))) return Parameter();
    if (IsNameStart(c)) return Run(SqlToken::Kind::kWord, IsNamePart);
    if (std::isdigit(static_cast<unsigned char>(c)))
      return Run(SqlToken::Kind::kNumber, IsNamePart);
    ++at_;
    return {SqlToken::Kind::kSymbol, std::string(1, c), line_};
  }

  char Peek(std::size_t ahead) const {
    // Past the end this gives '\0', which matches no quote and starts no name, so callers need no
    // test of their own.
    return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0';
  }

  SqlToken Run(SqlToken::Kind kind, bool (*belongs)(char)) {
    const std::size_t start = at_;
    while (at_ < text_.size() && belongs(text_[at_])) ++at_;
    return {kind, text_.substr(start, at_ - start), line_};
  }

  // Reads a quoted stretch; the closing character written twice stands for itself.
  SqlToken Quoted(char close, SqlToken::Kind kind) {
    ++at_;
    std::string value;
    while (at_ < text_.size()) {
      if (text_[at_] == close) {
        if (Peek(1) != close) {
          ++at_;
          return {kind, value, line_};
        }
        ++at_;
      }
      if (text_[at_] == '\n') ++line_;
      value += text_[at_++];
    }
    throw errors::UnclosedQuote(value);
  }

  SqlToken Parameter() {
    ++at_;
    SqlToken name = Run(SqlToken::Kind::kWord, IsNamePart);
    for (const auto& [key, value] : parameters_) {
      if (common::EqualsIgnoringAsciiCase(key, name.value)) {
        return {SqlToken::Kind::kString, value, line_};
      }
    }
    throw platform::DatabaseError("No value given for one or more required parameters.");
  }

  const std::string& text_;
  const Parameters& parameters_;
  std::size_t at_ = 0;
  int line_ = 1;
};

}  // namespace

std::vector<SqlToken> Tokenize(const std::string& statement, const Parameters& parameters) {
  return Scanner(statement, parameters).Run();
}

bool SqlTokenCursor::IsWord(std::string_view word) const {
  return !AtEnd() && Current().kind == SqlToken::Kind::kWord &&
         common::EqualsIgnoringAsciiCase(Current().value, word);
}

bool SqlTokenCursor::IsSymbol(char symbol) const {
  return !AtEnd() && Current().kind == SqlToken::Kind::kSymbol && Current().value[0] == symbol;
}

bool SqlTokenCursor::NextIsSymbol(char symbol) const {
  return at_ + 1 < tokens_.size() && tokens_[at_ + 1].kind == SqlToken::Kind::kSymbol &&
         tokens_[at_ + 1].value[0] == symbol;
}

bool SqlTokenCursor::Accept(std::string_view word) {
  if (!IsWord(word)) return false;
  ++at_;
  return true;
}

bool SqlTokenCursor::AcceptSymbol(char symbol) {
  if (!IsSymbol(symbol)) return false;
  ++at_;
  return true;
}

void SqlTokenCursor::Expect(std::string_view word) {
  if (!Accept(word)) throw Unexpected();
}

void SqlTokenCursor::ExpectSymbol(char symbol) {
  if (!AcceptSymbol(symbol)) throw Unexpected();
}

ServerError SqlTokenCursor::Unexpected(std::size_t back) const {
  const std::size_t at = AtEnd() ? tokens_.size() - 1 : at_ - std::min(back, at_);
  return errors::SyntaxNear(tokens_[at].value).AtLine(tokens_[at].line);
}

}  // namespace platform::local
