// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "platform/database.h"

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

}  // namespace platform::local
