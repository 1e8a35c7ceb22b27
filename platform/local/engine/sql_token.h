// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/database.h"
#include "platform/local/storage/server_error.h"

namespace platform::local {

struct SqlToken {
  enum class Kind {
    kWord,        // a bare name or keyword
    kBracketed,   // [name] with "]]" read as "]"
    kQuotedName,  // "name" with "\"\"" read as "\""
    kString,      // 'text' or N'text' with "''" read as "'", or a bound parameter's value
    kNumber,
    kSymbol,  // one punctuation character
  };
  Kind kind;
  std::string value;     // the name, string or symbol without its quotes
  int line = 1;          // of the batch, from 1
  bool unicode = false;  // N'text'
};

// Splits a statement into tokens, leaving out comments (-- to the end of the line, /* ... */,
// nested as the server nests them); ":NAME" markers become strings holding the bound value.
// Raises ServerError for an unclosed quote and DatabaseError for a marker without a value.
std::vector<SqlToken> Tokenize(const std::string& statement, const Parameters& parameters);

// A parser's place in its tokens, and the steps every statement's grammar takes.
class SqlTokenCursor {
 protected:
  explicit SqlTokenCursor(const std::vector<SqlToken>& tokens) : tokens_(tokens) {}

  bool AtEnd() const { return at_ == tokens_.size(); }
  const SqlToken& Current() const { return tokens_[at_]; }
  // Words in any letter case.
  bool IsWord(std::string_view word) const;
  bool IsSymbol(char symbol) const;
  bool NextIsSymbol(char symbol) const;
  bool Accept(std::string_view word);
  bool AcceptSymbol(char symbol);
  void Expect(std::string_view word);
  void ExpectSymbol(char symbol);
  // The server names the token where it stopped (or the one `back` before), or the last one at
  // the end of the text.
  ServerError Unexpected(std::size_t back = 0) const;

  const std::vector<SqlToken>& tokens_;
  std::size_t at_ = 0;
};

}  // namespace platform::local
