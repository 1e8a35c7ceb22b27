// SPDX-License-Identifier: MIT
#include "platform/local/engine/select_evaluation.h"

#include <algorithm>
#include <cctype>
#include <variant>

#include "common/text.h"
#include "platform/local/engine/catalogue_views.h"
#include "platform/local/engine/server_facts.h"
#include "platform/local/storage/name_collation.h"
#include "platform/local/storage/server_error.h"

namespace platform::local {
namespace {

using Kind = SqlType::Kind;
using Bound = std::variant<std::monostate, std::int64_t, std::string>;

constexpr std::int64_t kLargestInt = 2147483647;
// Texts compare and sort as the server's collation has them (case-insensitive, accent-sensitive).
const std::string kCollated = std::string(" COLLATE ") + kServerNameCollation;

struct Translated {
  std::string sql;
  SqlType type;
  std::optional<std::string> columnName;  // a bare column keeps its name in the result
};

SqlType TextOf(bool unicode, std::size_t length) {
  const std::size_t largest = unicode ? 4000 : 8000;
  return {unicode ? Kind::kNVarChar : Kind::kVarChar,
          static_cast<std::uint16_t>(std::clamp<std::size_t>(length, 1, largest))};
}

bool IsWide(const SqlType& type) {
  return type.kind == Kind::kNVarChar || type.kind == Kind::kNChar;
}

ServerError InvalidColumn(const std::string& name) {
  return {207, 16, 1, "Invalid column name '" + name + "'."};
}

class Translator {
 public:
  Translator(Catalogue& catalogue, const SessionFacts& session, const CatalogueView* view,
             const TableName* table)
      : catalogue_(catalogue), session_(session), view_(view), table_(table) {}

  Translated Value(const Expression& expression) {
    switch (expression.kind) {
      case Expression::Kind::kNumber:
        return Number(expression.text);
      case Expression::Kind::kString:
        return Bind(expression.text, TextOf(expression.unicode, expression.text.size()));
      case Expression::Kind::kNull:
        return {"NULL", {Kind::kInt, 4}, std::nullopt};
      case Expression::Kind::kVariable:
        return Variable(expression.text);
      case Expression::Kind::kFunction:
        return Function(expression);
      case Expression::Kind::kColumn:
        return Column(expression);
      case Expression::Kind::kConvert:
        return Convert(Value(expression.operands[0]), expression.type);
      case Expression::Kind::kNegate: {
        const Translated inner = Value(expression.operands[0]);
        return {"(-" + inner.sql + ")", inner.type, std::nullopt};
      }
      case Expression::Kind::kBinary:
        return Binary(expression);
    }
    throw errors::SyntaxNear(expression.text);
  }

  std::string Test(const Condition& condition) {
    switch (condition.kind) {
      case Condition::Kind::kAnd:
      case Condition::Kind::kOr: {
        std::string sql;
        for (const Condition& part : condition.parts) {
          if (!sql.empty()) sql += condition.kind == Condition::Kind::kAnd ? " AND " : " OR ";
          sql += Test(part);
        }
        return "(" + sql + ")";
      }
      case Condition::Kind::kNot:
        return "(NOT " + Test(condition.parts[0]) + ")";
      case Condition::Kind::kCompare: {
        const auto [left, right] = Pair(condition);
        return "(" + left + " " + condition.comparison + " " + right + ")";
      }
      case Condition::Kind::kLike: {
        const auto [left, right] = Pair(condition);
        return "(" + left + (condition.negated ? " NOT LIKE " : " LIKE ") + right + ")";
      }
      case Condition::Kind::kIsNull:
        return "(" + Value(condition.operands[0]).sql +
               (condition.negated ? " IS NOT NULL)" : " IS NULL)");
      case Condition::Kind::kIn: {
        const Translated left = Value(condition.operands[0]);
        std::string list;
        for (std::size_t i = 1; i < condition.operands.size(); ++i) {
          if (i > 1) list += ", ";
          list += Value(condition.operands[i]).sql;
        }
        return "(" + Compared(left) + (condition.negated ? " NOT IN (" : " IN (") + list + "))";
      }
      case Condition::Kind::kBetween: {
        const Translated value = Value(condition.operands[0]);
        return "(" + Compared(value) + (condition.negated ? " NOT BETWEEN " : " BETWEEN ") +
               Value(condition.operands[1]).sql + " AND " + Value(condition.operands[2]).sql + ")";
      }
    }
    return "0";
  }

  const std::vector<Bound>& Values() const { return values_; }

  // Text compares as the server's collation does.
  static std::string Compared(const Translated& value) {
    return value.type.IsText() ? value.sql + kCollated : value.sql;
  }

 private:
  std::pair<std::string, std::string> Pair(const Condition& condition) {
    const Translated left = Value(condition.operands[0]);
    const Translated right = Value(condition.operands[1]);
    const bool text = left.type.IsText() || right.type.IsText();
    return {text ? left.sql + kCollated : left.sql, right.sql};
  }

  Translated Bind(Bound value, SqlType type) {
    values_.push_back(std::move(value));
    return {"?" + std::to_string(values_.size()), type, std::nullopt};
  }

  Translated Number(const std::string& digits) {
    if (digits.size() > 18) return Bind(digits, {Kind::kNumeric, 38});
    const std::int64_t number = std::stoll(digits);
    if (number > kLargestInt) {
      return Bind(number, {Kind::kNumeric, static_cast<std::uint16_t>(digits.size())});
    }
    return Bind(number, {Kind::kInt, 4});
  }

  Translated Optional(const std::optional<std::string>& value, SqlType type) {
    if (!value) return {"NULL", type, std::nullopt};
    return Bind(*value, type);
  }

  Translated Variable(const std::string& name) {
    const ServerIdentity& identity = session_.identity;
    if (name == "@@VERSION") return Bind(VersionText(identity), {Kind::kNVarChar, 300});
    if (name == "@@SPID") return Bind(std::int64_t{session_.spid}, {Kind::kSmallInt, 2});
    if (name == "@@TRANCOUNT") {
      return Bind(std::int64_t{session_.transactionCount}, {Kind::kInt, 4});
    }
    if (name == "@@SERVERNAME") return Bind(ServerNameOf(identity), {Kind::kNVarChar, 128});
    if (name == "@@SERVICENAME") {
      return Bind(identity.instanceName.empty() ? "MSSQLSERVER" : identity.instanceName,
                  {Kind::kNVarChar, 128});
    }
    if (name == "@@LANGUAGE") return Bind(std::string("us_english"), {Kind::kNVarChar, 128});
    if (name == "@@MAX_PRECISION") return Bind(std::int64_t{38}, {Kind::kTinyInt, 1});
    if (name == "@@ERROR" || name == "@@NESTLEVEL") return Bind(std::int64_t{0}, {Kind::kInt, 4});
    if (name == "@@MICROSOFTVERSION") return Bind(MicrosoftVersion(), {Kind::kInt, 4});
    if (identity.MajorVersion() == 8) {
      throw ServerError(137, 15, 2, "Must declare the variable '" + name + "'.");
    }
    throw ServerError(137, 15, 2, "Must declare the scalar variable \"" + name + "\".");
  }

  std::int64_t MicrosoftVersion() const {
    const std::string& version = session_.identity.productVersion;
    const std::size_t first = version.find('.');
    const std::size_t second = version.find('.', first + 1);
    const std::int64_t major = session_.identity.MajorVersion();
    const std::int64_t minor = std::stoll(version.substr(first + 1, second - first - 1));
    const std::int64_t build =
        second == std::string::npos ? 0 : std::stoll(version.substr(second + 1));
    return (major << 24) | (minor << 16) | (build & 0xFFFF);
  }

  Translated Function(const Expression& function) {
    const std::string& name = function.text;
    const auto& arguments = function.operands;
    const auto count = [&](std::size_t least, std::size_t most) {
      if (arguments.size() < least || arguments.size() > most) {
        std::string lower = name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        throw ServerError(
            174, 15, 1,
            "The " + lower + " function requires " + std::to_string(least) + " argument(s).");
      }
    };
    if (name == "SERVERPROPERTY") {
      count(1, 1);
      if (arguments[0].kind != Expression::Kind::kString) throw errors::SyntaxNear(name);
      return Optional(ServerProperty(session_.instance, session_.identity, arguments[0].text),
                      {Kind::kNVarChar, 128});
    }
    if (name == "DB_NAME") {
      count(0, 1);
      if (arguments.empty()) return Bind(session_.database, {Kind::kNVarChar, 128});
      return NameOfDatabaseId(Value(arguments[0]));
    }
    if (name == "SUSER_SID") {
      count(1, 1);
      return Optional(LoginSid(Constant(arguments[0])), {Kind::kVarBinary, 85});
    }
    if (name == "USER_ID") {
      count(1, 1);
      return Optional(UserId(Constant(arguments[0])), {Kind::kSmallInt, 2});
    }
    if (name == "DB_ID") {
      count(0, 1);
      const std::string database = arguments.empty() ? session_.database : Constant(arguments[0]);
      return Optional(DatabaseIdOf(database), {Kind::kSmallInt, 2});
    }
    if (name == "SUSER_SNAME" || name == "SUSER_NAME") {
      count(0, 0);
      return Bind(session_.login, {Kind::kNVarChar, 128});
    }
    if (name == "USER_NAME") {
      count(0, 0);
      return Bind(std::string("dbo"), {Kind::kNVarChar, 128});
    }
    if (name == "GETDATE") {
      count(0, 0);
      return {
          "strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime')", {Kind::kDateTime, 8}, std::nullopt};
    }
    if (name == "ISNULL" || name == "COALESCE") {
      count(2, name == "ISNULL" ? 2 : 16);
      std::vector<Translated> parts;
      for (const Expression& argument : arguments) parts.push_back(Value(argument));
      std::string sql = "COALESCE(";
      for (std::size_t i = 0; i < parts.size(); ++i) sql += (i ? ", " : "") + parts[i].sql;
      return {sql + ")", parts[0].type, std::nullopt};
    }
    if (name == "UPPER" || name == "LOWER" || name == "LTRIM" || name == "RTRIM") {
      count(1, 1);
      const Translated inner = Value(arguments[0]);
      return {name + "(" + inner.sql + ")", inner.type, std::nullopt};
    }
    if (name == "COUNT(*)") return {"COUNT(*)", {Kind::kInt, 4}, std::nullopt};
    if (name == "COUNT" || name == "MIN" || name == "MAX") {
      count(1, 1);
      const Translated inner = Value(arguments[0]);
      const SqlType type = name == "COUNT" ? SqlType{Kind::kInt, 4} : inner.type;
      return {name + "(" + Translator::Compared(inner) + ")", type, std::nullopt};
    }
    if (name == "LEN") {
      count(1, 1);
      return {"length(rtrim(" + Value(arguments[0]).sql + "))", {Kind::kInt, 4}, std::nullopt};
    }
    if (session_.identity.MajorVersion() == 8) {
      throw ServerError(195, 15, 10, "'" + name + "' is not a recognized function name.");
    }
    throw ServerError(195, 15, 10, "'" + name + "' is not a recognized built-in function name.");
  }

  // An argument that must be a literal here (a name or a number), as the program's queries pass.
  // Anything else is read first, so that an unknown column is the server's 207.
  std::string Constant(const Expression& argument) {
    if (argument.kind != Expression::Kind::kString && argument.kind != Expression::Kind::kNumber) {
      Value(argument);
      throw errors::SyntaxNear(argument.text);
    }
    return argument.text;
  }

  std::vector<std::pair<std::string, int>> DatabaseIds() {
    auto query = catalogue_.Sql().Prepare("SELECT c0, c1 FROM " + Databases().table);
    std::vector<std::pair<std::string, int>> ids;
    while (query.Step()) ids.emplace_back(query.Text(0), static_cast<int>(query.Integer(1)));
    return ids;
  }

  // DB_NAME(id) for any id, a column's included: a lookup in sysdatabases' view by its ids.
  Translated NameOfDatabaseId(const Translated& id) {
    return {"(SELECT d.c0 FROM " + Databases().table + " AS d WHERE d.c1 = " + id.sql + ")",
            {Kind::kNVarChar, 128},
            std::nullopt};
  }

  // sysdatabases' view, indexed by id, made once for the query.
  const CatalogueView& Databases() {
    if (!databases_) {
      TableName sysdatabases{"master", "dbo", "sysdatabases", "master.dbo.sysdatabases", ""};
      databases_ = OpenView(catalogue_, session_.identity, session_.database, sysdatabases);
      const std::string table = databases_->table.substr(std::string("temp.").size());
      catalogue_.Sql().Execute("CREATE INDEX temp." + table + "_ids ON " + table + "(c1)");
    }
    return *databases_;
  }

  std::optional<std::string> LoginSid(const std::string& name) {
    const auto login = catalogue_.FindLogin(name);
    if (!login) return std::nullopt;
    return common::EqualsIgnoringAsciiCase(login->name, "sa")
               ? "0x01"
               : "0x" + common::UpperCase(login->sid);
  }

  // dbo is 1; the others from 5, in name order, as the server numbers a database's users.
  std::optional<std::string> UserId(const std::string& name) {
    if (common::EqualsIgnoringAsciiCase(name, "dbo")) return "1";
    const std::vector<UserRecord> users = catalogue_.Users(session_.database);
    for (std::size_t i = 0; i < users.size(); ++i) {
      if (common::EqualsIgnoringAsciiCase(users[i].name, name)) return std::to_string(i + 5);
    }
    return std::nullopt;
  }

  std::optional<std::string> DatabaseIdOf(const std::string& database) {
    for (const auto& [name, number] : DatabaseIds()) {
      if (common::EqualsIgnoringAsciiCase(name, database)) return std::to_string(number);
    }
    return std::nullopt;
  }

  Translated Column(const Expression& column) {
    const bool qualifies =
        column.qualifier.empty() ||
        (table_ && (common::EqualsIgnoringAsciiCase(column.qualifier, table_->alias) ||
                    common::EqualsIgnoringAsciiCase(column.qualifier, table_->object)));
    if (!view_ || !qualifies) {
      throw InvalidColumn(column.qualifier.empty() ? column.text
                                                   : column.qualifier + "." + column.text);
    }
    for (std::size_t i = 0; i < view_->columns.size(); ++i) {
      if (common::EqualsIgnoringAsciiCase(view_->columns[i].name, column.text)) {
        return {"t.c" + std::to_string(i), view_->columns[i].type, view_->columns[i].name};
      }
    }
    throw InvalidColumn(column.text);
  }

  static Translated Convert(const Translated& inner, const SqlType& type) {
    if (type.IsText()) {
      return {"substr(CAST(" + inner.sql + " AS TEXT), 1, " + std::to_string(type.size) + ")", type,
              std::nullopt};
    }
    if (type.kind == Kind::kBit) {
      return {"(CASE WHEN " + inner.sql + " IS NULL THEN NULL WHEN CAST(" + inner.sql +
                  " AS INTEGER) <> 0 THEN 1 ELSE 0 END)",
              type, std::nullopt};
    }
    if (type.IsInteger()) return {"CAST(" + inner.sql + " AS INTEGER)", type, std::nullopt};
    return {inner.sql, type, std::nullopt};
  }

  Translated Binary(const Expression& binary) {
    const Translated left = Value(binary.operands[0]);
    const Translated right = Value(binary.operands[1]);
    if (binary.text == "+" && (left.type.IsText() || right.type.IsText())) {
      const bool wide = IsWide(left.type) || IsWide(right.type);
      return {"(" + left.sql + " || " + right.sql + ")",
              TextOf(wide, std::size_t{left.type.size} + right.type.size), std::nullopt};
    }
    const SqlType type = left.type.kind == Kind::kBigInt || right.type.kind == Kind::kBigInt
                             ? SqlType{Kind::kBigInt, 8}
                             : SqlType{Kind::kInt, 4};
    return {"(" + left.sql + " " + binary.text + " " + right.sql + ")", type, std::nullopt};
  }

  Catalogue& catalogue_;
  const SessionFacts& session_;
  const CatalogueView* view_;
  const TableName* table_;
  std::vector<Bound> values_;
  std::optional<CatalogueView> databases_;
};

struct Output {
  std::string sql;
  SqlType type;
  std::string name;
};

std::vector<Output> Outputs(const SelectQuery& query, const CatalogueView* view,
                            Translator& translator) {
  std::vector<Output> outputs;
  for (const SelectItem& item : query.items) {
    if (!item.expression) {
      if (!view) throw ServerError(263, 16, 1, "Must specify table to select from.");
      for (std::size_t i = 0; i < view->columns.size(); ++i) {
        outputs.push_back(
            {"t.c" + std::to_string(i), view->columns[i].type, view->columns[i].name});
      }
      continue;
    }
    const Translated value = translator.Value(*item.expression);
    outputs.push_back({value.sql, value.type, item.alias.value_or(value.columnName.value_or(""))});
  }
  return outputs;
}

// An output of the select list named by its position or alias, compared as its type is.
std::string OutputTerm(const std::vector<Output>& outputs, std::size_t index) {
  const std::string term = "o" + std::to_string(index);
  return outputs[index].type.IsText() ? term + kCollated : term;
}

std::string OrderBy(const SelectQuery& query, const std::vector<Output>& outputs,
                    Translator& translator) {
  std::string sql;
  for (const OrderItem& order : query.orderBy) {
    const Expression& expression = order.expression;
    std::string term;
    if (expression.kind == Expression::Kind::kNumber) {
      const std::size_t position = expression.text.size() > 4 ? 0 : std::stoul(expression.text);
      if (position < 1 || position > outputs.size()) {
        throw ServerError(108, 16, 1,
                          "The ORDER BY position number " + expression.text +
                              " is out of range of the number of items in the select list.");
      }
      term = OutputTerm(outputs, position - 1);
    } else {
      std::optional<std::size_t> alias;
      if (expression.kind == Expression::Kind::kColumn && expression.qualifier.empty()) {
        for (std::size_t i = 0; i < query.items.size() && i < outputs.size(); ++i) {
          if (query.items[i].alias &&
              common::EqualsIgnoringAsciiCase(*query.items[i].alias, expression.text)) {
            alias = i;
          }
        }
      }
      term =
          alias ? OutputTerm(outputs, *alias) : Translator::Compared(translator.Value(expression));
    }
    sql += (sql.empty() ? " ORDER BY " : ", ") + term + (order.descending ? " DESC" : "");
  }
  return sql;
}

void BindAll(SqliteStatement& statement, const std::vector<Bound>& values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int index = static_cast<int>(i) + 1;
    if (const auto* number = std::get_if<std::int64_t>(&values[i])) {
      statement.Bind(index, *number);
    } else if (const auto* text = std::get_if<std::string>(&values[i])) {
      statement.Bind(index, *text);
    } else {
      statement.Bind(index, std::optional<std::string>());
    }
  }
}

}  // namespace

void RunSelect(Catalogue& catalogue, const SessionFacts& session, const SelectQuery& query,
               bool metadataOnly, ServerReply& reply) {
  SqliteTransaction transaction(catalogue.Sql(), SqliteTransaction::Kind::kRead);
  std::optional<CatalogueView> view;
  if (query.from) view = OpenView(catalogue, session.identity, session.database, *query.from);
  Translator translator(catalogue, session, view ? &*view : nullptr,
                        query.from ? &*query.from : nullptr);
  const std::vector<Output> outputs = Outputs(query, view ? &*view : nullptr, translator);
  std::string sql = query.distinct ? "SELECT DISTINCT " : "SELECT ";
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    sql += (i ? ", " : "") + outputs[i].sql + " AS o" + std::to_string(i);
  }
  if (view) sql += " FROM " + view->table + " AS t";
  if (query.where) sql += " WHERE " + translator.Test(*query.where);
  sql += OrderBy(query, outputs, translator);
  if (query.top) sql += " LIMIT " + std::to_string(*query.top);

  reply.hasRows = true;
  for (const Output& output : outputs) {
    reply.rows.columns.push_back(output.name);
    reply.types.push_back(output.type);
  }
  auto statement = catalogue.Sql().Prepare(sql);
  BindAll(statement, translator.Values());
  while (!metadataOnly && statement.Step()) {
    auto& row = reply.rows.rows.emplace_back();
    for (std::size_t i = 0; i < outputs.size(); ++i) {
      row.push_back(statement.OptionalText(static_cast<int>(i)));
    }
  }
  transaction.Commit();
}

}  // namespace platform::local
