// SPDX-License-Identifier: MIT
#include "platform/local/engine/select_query.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "common/text.h"
#include "platform/local/storage/server_error.h"

namespace platform::local {

namespace {

using Kind = SqlToken::Kind;

// Words that end an expression or an item where an alias could otherwise stand.
constexpr std::array<std::string_view, 14> kClauseWords = {
    "FROM", "WHERE", "ORDER", "GROUP", "HAVING", "UNION", "AND",
    "OR",   "NOT",   "IS",    "IN",    "LIKE",   "AS",    "BETWEEN"};

bool AllDigits(const std::string& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

Expression Make(Expression::Kind kind, std::string text = {}) {
  Expression expression;
  expression.kind = kind;
  expression.text = std::move(text);
  return expression;
}

class SelectParser : SqlTokenCursor {
 public:
  explicit SelectParser(const std::vector<SqlToken>& tokens) : SqlTokenCursor(tokens) {}

  SelectQuery Query() {
    SelectQuery query;
    Expect("SELECT");
    if (Accept("DISTINCT")) query.distinct = true;
    if (Accept("TOP")) query.top = Top();
    do {
      query.items.push_back(Item());
    } while (AcceptSymbol(','));
    if (Accept("FROM")) query.from = Table();
    if (Accept("WHERE")) query.where = Or();
    if (Accept("ORDER")) {
      Expect("BY");
      do {
        OrderItem order{Value(), false};
        if (Accept("DESC")) {
          order.descending = true;
        } else {
          Accept("ASC");
        }
        query.orderBy.push_back(std::move(order));
      } while (AcceptSymbol(','));
    }
    AcceptSymbol(';');
    if (!AtEnd()) throw Unexpected();
    return query;
  }

 private:
  std::int64_t Top() {
    const bool braced = AcceptSymbol('(');
    if (AtEnd() || Current().kind != Kind::kNumber || !AllDigits(Current().value) ||
        Current().value.size() > 18) {
      throw Unexpected();
    }
    const std::int64_t count = std::stoll(tokens_[at_++].value);
    if (braced) ExpectSymbol(')');
    return count;
  }

  SelectItem Item() {
    if (AcceptSymbol('*')) return {std::nullopt, std::nullopt};
    // alias = expression
    const bool named = at_ + 1 < tokens_.size() && IsAliasToken(Current()) &&
                       tokens_[at_ + 1].kind == Kind::kSymbol && tokens_[at_ + 1].value == "=" &&
                       !(at_ + 2 < tokens_.size() && tokens_[at_ + 2].value == "=");
    if (named) {
      std::string alias = tokens_[at_].value;
      at_ += 2;
      return {Value(), std::move(alias)};
    }
    SelectItem item{Value(), std::nullopt};
    if (Accept("AS")) {
      if (AtEnd() || !IsAliasToken(Current())) throw Unexpected();
      item.alias = tokens_[at_++].value;
    } else if (!AtEnd() && IsAliasToken(Current()) && !IsClauseWord(Current())) {
      item.alias = tokens_[at_++].value;
    }
    if (item.alias && item.alias->empty()) throw errors::EmptyName();
    return item;
  }

  TableName Table() {
    TableName table;
    std::vector<std::string> parts{Name()};
    std::string written = parts.back();
    while (AcceptSymbol('.')) {
      written += ".";
      if (IsSymbol('.')) {
        parts.emplace_back();
        continue;
      }
      parts.push_back(Name());
      written += parts.back();
    }
    if (parts.size() > 3) throw Unexpected();
    table.object = parts.back();
    if (parts.size() >= 2) table.schema = parts[parts.size() - 2];
    if (parts.size() == 3) table.database = parts[0];
    table.written = written;
    if (Accept("AS")) {
      table.alias = Name();
    } else if (!AtEnd() && Current().kind == Kind::kWord && !IsClauseWord(Current())) {
      table.alias = Name();
    }
    return table;
  }

  Condition Or() {
    Condition left = And();
    if (!IsWord("OR")) return left;
    Condition either{Condition::Kind::kOr, "", false, {}, {std::move(left)}};
    while (Accept("OR")) either.parts.push_back(And());
    return either;
  }

  Condition And() {
    Condition left = Not();
    if (!IsWord("AND")) return left;
    Condition both{Condition::Kind::kAnd, "", false, {}, {std::move(left)}};
    while (Accept("AND")) both.parts.push_back(Not());
    return both;
  }

  Condition Not() {
    if (Accept("NOT")) return {Condition::Kind::kNot, "", false, {}, {Not()}};
    if (IsSymbol('(') && ParenthesisedCondition()) {
      ExpectSymbol('(');
      Condition inner = Or();
      ExpectSymbol(')');
      return inner;
    }
    return Predicate();
  }

  // Whether the parenthesis opens a condition rather than an expression: it holds a
  // comparison or a condition's word before its closing parenthesis.
  bool ParenthesisedCondition() const {
    int depth = 0;
    for (std::size_t i = at_; i < tokens_.size(); ++i) {
      const SqlToken& token = tokens_[i];
      if (token.kind == Kind::kSymbol && token.value == "(") ++depth;
      if (token.kind == Kind::kSymbol && token.value == ")" && --depth == 0) return false;
      const bool comparison =
          token.kind == Kind::kSymbol &&
          (token.value == "=" || token.value == "<" || token.value == ">" || token.value == "!");
      const bool word =
          token.kind == Kind::kWord && (Is(token, "AND") || Is(token, "OR") || Is(token, "NOT") ||
                                        Is(token, "IN") || Is(token, "LIKE") || Is(token, "IS"));
      if (comparison || word) return true;
    }
    return false;
  }

  Condition Predicate() {
    Expression left = Value();
    if (Accept("IS")) {
      Condition test{Condition::Kind::kIsNull, "", Accept("NOT"), {std::move(left)}, {}};
      Expect("NULL");
      return test;
    }
    const bool negated = Accept("NOT");
    if (Accept("IN")) {
      Condition in{Condition::Kind::kIn, "", negated, {std::move(left)}, {}};
      ExpectSymbol('(');
      do {
        in.operands.push_back(Value());
      } while (AcceptSymbol(','));
      ExpectSymbol(')');
      return in;
    }
    if (Accept("LIKE"))
      return {Condition::Kind::kLike, "", negated, {std::move(left), Value()}, {}};
    if (Accept("BETWEEN")) {
      Condition between{Condition::Kind::kBetween, "", negated, {std::move(left), Value()}, {}};
      Expect("AND");
      between.operands.push_back(Value());
      return between;
    }
    if (negated) throw Unexpected();
    const std::string comparison = Comparison();
    return {Condition::Kind::kCompare, comparison, false, {std::move(left), Value()}, {}};
  }

  std::string Comparison() {
    if (AcceptSymbol('=')) return "=";
    if (AcceptSymbol('!')) {
      ExpectSymbol('=');
      return "<>";
    }
    if (AcceptSymbol('<')) {
      if (AcceptSymbol('>')) return "<>";
      if (AcceptSymbol('=')) return "<=";
      return "<";
    }
    if (AcceptSymbol('>')) {
      if (AcceptSymbol('=')) return ">=";
      return ">";
    }
    throw Unexpected();
  }

  Expression Value() {
    Expression left = Term();
    while (IsSymbol('+') || IsSymbol('-')) left = Binary(std::move(left), &SelectParser::Term);
    return left;
  }

  Expression Term() {
    Expression left = Factor();
    while (IsSymbol('*') || IsSymbol('/') || IsSymbol('%')) {
      left = Binary(std::move(left), &SelectParser::Factor);
    }
    return left;
  }

  Expression Binary(Expression left, Expression (SelectParser::*right)()) {
    Expression binary = Make(Expression::Kind::kBinary, tokens_[at_++].value);
    binary.operands.push_back(std::move(left));
    binary.operands.push_back((this->*right)());
    return binary;
  }

  Expression Factor() {
    if (AcceptSymbol('-')) {
      Expression negate = Make(Expression::Kind::kNegate);
      negate.operands.push_back(Factor());
      return negate;
    }
    AcceptSymbol('+');
    return Primary();
  }

  Expression Primary() {
    if (AtEnd()) throw Unexpected();
    const SqlToken& token = Current();
    if (token.kind == Kind::kNumber) {
      if (!AllDigits(token.value)) throw Unexpected();
      ++at_;
      return Make(Expression::Kind::kNumber, token.value);
    }
    if (token.kind == Kind::kString) {
      ++at_;
      Expression text = Make(Expression::Kind::kString, token.value);
      text.unicode = token.unicode;
      return text;
    }
    if (AcceptSymbol('(')) {
      Expression inner = Value();
      ExpectSymbol(')');
      return inner;
    }
    if (token.kind == Kind::kWord && Is(token, "NULL")) {
      ++at_;
      return Make(Expression::Kind::kNull);
    }
    if (token.kind == Kind::kWord && token.value.starts_with("@")) {
      ++at_;
      return Make(Expression::Kind::kVariable, common::UpperCase(token.value));
    }
    if (token.kind == Kind::kWord && (Is(token, "CONVERT") || Is(token, "CAST")) &&
        NextIsSymbol('(')) {
      return Conversion();
    }
    if (token.kind == Kind::kWord && NextIsSymbol('(')) return Function();
    if (token.kind == Kind::kWord && IsClauseWord(token)) throw Unexpected();
    return Column();
  }

  Expression Conversion() {
    const bool cast = Is(Current(), "CAST");
    at_ += 2;
    Expression conversion = Make(Expression::Kind::kConvert);
    if (cast) {
      conversion.operands.push_back(Value());
      Expect("AS");
      conversion.type = Type();
    } else {
      conversion.type = Type();
      ExpectSymbol(',');
      conversion.operands.push_back(Value());
      if (AcceptSymbol(',')) Value();  // the style, which no type here reads
    }
    ExpectSymbol(')');
    return conversion;
  }

  SqlType Type() {
    using T = SqlType::Kind;
    const std::string name = common::UpperCase(Name());
    struct Known {
      std::string_view name;
      T kind;
      std::uint16_t size;  // 0: takes a length, 30 when left out
    };
    static constexpr std::array<Known, 12> kTypes = {{{"NVARCHAR", T::kNVarChar, 0},
                                                      {"VARCHAR", T::kVarChar, 0},
                                                      {"NCHAR", T::kNChar, 0},
                                                      {"CHAR", T::kChar, 0},
                                                      {"SYSNAME", T::kNVarChar, 128},
                                                      {"INT", T::kInt, 4},
                                                      {"INTEGER", T::kInt, 4},
                                                      {"SMALLINT", T::kSmallInt, 2},
                                                      {"TINYINT", T::kTinyInt, 1},
                                                      {"BIGINT", T::kBigInt, 8},
                                                      {"BIT", T::kBit, 1},
                                                      {"DATETIME", T::kDateTime, 8}}};
    for (const Known& known : kTypes) {
      if (name != known.name) continue;
      if (known.size != 0) return {known.kind, known.size};
      std::uint16_t length = 30;
      if (AcceptSymbol('(')) {
        if (Accept("MAX")) {
          length = 4000;
        } else {
          if (AtEnd() || !AllDigits(Current().value) || Current().value.size() > 4) {
            throw Unexpected();
          }
          length = static_cast<std::uint16_t>(std::max(1, std::stoi(tokens_[at_++].value)));
          const bool wide = known.kind == T::kNVarChar || known.kind == T::kNChar;
          length = std::min<std::uint16_t>(length, wide ? 4000 : 8000);
        }
        ExpectSymbol(')');
      }
      return {known.kind, length};
    }
    throw Unexpected(1);
  }

  Expression Function() {
    Expression function = Make(Expression::Kind::kFunction, common::UpperCase(tokens_[at_].value));
    at_ += 2;
    if (function.text == "COUNT" && AcceptSymbol('*')) {
      function.text = "COUNT(*)";
      ExpectSymbol(')');
      return function;
    }
    if (!AcceptSymbol(')')) {
      do {
        function.operands.push_back(Value());
      } while (AcceptSymbol(','));
      ExpectSymbol(')');
    }
    return function;
  }

  Expression Column() {
    Expression column = Make(Expression::Kind::kColumn, Name());
    if (AcceptSymbol('.')) {
      column.qualifier = std::move(column.text);
      column.text = Name();
    }
    return column;
  }

  std::string Name() {
    if (AtEnd()) throw Unexpected();
    const SqlToken& token = Current();
    const bool isName = token.kind == Kind::kWord || token.kind == Kind::kBracketed ||
                        token.kind == Kind::kQuotedName;
    if (!isName || IsClauseWord(token) || Is(token, "SELECT")) throw Unexpected();
    if (token.value.size() > 128) throw errors::IdentifierTooLong(token.value);
    ++at_;
    return token.value;
  }

  static bool IsAliasToken(const SqlToken& token) {
    return token.kind == Kind::kWord || token.kind == Kind::kBracketed ||
           token.kind == Kind::kQuotedName || token.kind == Kind::kString;
  }
  static bool Is(const SqlToken& token, std::string_view word) {
    return common::EqualsIgnoringAsciiCase(token.value, word);
  }
  static bool IsClauseWord(const SqlToken& token) {
    if (token.kind != Kind::kWord) return false;
    return std::any_of(kClauseWords.begin(), kClauseWords.end(),
                       [&](std::string_view word) { return Is(token, word); });
  }
};

}  // namespace

SelectQuery ParseSelect(const std::vector<SqlToken>& tokens) {
  return SelectParser(tokens).Query();
}

}  // namespace platform::local
