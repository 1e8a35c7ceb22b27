// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/local/engine/sql_token.h"
#include "platform/local/engine/sql_type.h"

namespace platform::local {

// An expression of a SELECT, as the engine's own small grammar reads it.
struct Expression {
  enum class Kind {
    kNumber,  // text: the digits
    kString,  // text: the value; unicode for N'...'
    kNull,
    kVariable,  // text: "@@VERSION", upper-cased
    kFunction,  // text: the name, upper-cased; operands: the arguments
    kColumn,    // text: the column's name; qualifier: the table alias before it, if any
    kConvert,   // operands[0] converted to `type`
    kNegate,
    kBinary,  // text: "+", "-", "*", "/" or "%"
  };
  Kind kind = Kind::kNull;
  std::string text;
  std::string qualifier;
  bool unicode = false;
  SqlType type;
  std::vector<Expression> operands;
};

struct Condition {
  enum class Kind { kAnd, kOr, kNot, kCompare, kIn, kLike, kIsNull, kBetween };
  Kind kind = Kind::kCompare;
  std::string comparison;  // "=", "<>", "<", ">", "<=", ">="
  bool negated = false;    // NOT IN, NOT LIKE, IS NOT NULL, NOT BETWEEN
  std::vector<Expression> operands;
  std::vector<Condition> parts;  // of AND, OR and NOT
};

struct SelectItem {
  std::optional<Expression> expression;  // none: *
  std::optional<std::string> alias;
};

struct OrderItem {
  Expression expression;
  bool descending = false;
};

// A table named in FROM: [database.][schema.]object, each part as written (empty when left out).
struct TableName {
  std::string database;
  std::string schema;
  std::string object;
  std::string written;  // as the server names it in error 208
  std::string alias;
};

struct SelectQuery {
  bool distinct = false;
  std::optional<std::int64_t> top;
  std::vector<SelectItem> items;
  std::optional<TableName> from;
  std::optional<Condition> where;
  std::vector<OrderItem> orderBy;
};

// Reads one SELECT statement (its tokens, from SELECT to its end); anything the grammar does
// not know raises the server's syntax error at the token where it stopped.
SelectQuery ParseSelect(const std::vector<SqlToken>& tokens);

}  // namespace platform::local
