// SPDX-License-Identifier: MIT
#include "platform/local/server/rpc_binding.h"

#include <algorithm>
#include <cctype>

#include "common/text.h"
#include "platform/local/engine/procedure_call.h"
#include "platform/local/storage/server_error.h"

namespace platform::local::tds {
namespace {

// Turns the parameters of a remote call into a statement with markers and bound values.
// BindParameters rewrites a query's text, using the names DeclaredNames finds, and
// ProcedureStatement writes an EXEC. In both, a value's place decides its marker, and a NULL is
// written into the text instead of being bound. A marker stands in the text with a colon but in
// the parameter list without one.
bool IsNamePart(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || c == '#' || c == '$' || c == '@' || u >= 0x80;
}

// Counts from 1: index 0 gives "_p1".
std::string Marker(std::size_t index) {
  return "_p" + std::to_string(index + 1);
}

// The end of a quoted span starting at `at` ('...', "..." or [...]), doubled closers kept inside.
std::size_t QuotedEnd(const std::string& text, std::size_t at) {
  // In 'it''s' x the quotes at 3 and 4 are a pair and are skipped, so the result is 7, just past
  // the closing quote. An unclosed span runs to the end of the text.
  const char close = text[at] == '[' ? ']' : text[at];
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] != close) continue;
    if (i + 1 < text.size() && text[i + 1] == close) {
      ++i;
      continue;
    }
    return i + 1;
  }
  return text.size();
}

ServerError MissingValue(const std::string& name) {
  return ServerError(8178, 16, 1,
                     "The parameterized query '" + name + "' expects the parameter '" + name +
                         "', which was not supplied.");
}

// Where the parameter of this name stands; ServerError 8145 when the procedure has none.
std::size_t PlaceOf(const std::string& name, const ProcedureSignature& signature) {
  for (std::size_t i = 0; i < signature.parameters.size(); ++i) {
    if (common::EqualsIgnoringAsciiCase(signature.parameters[i], name)) return i;
  }
  throw errors::NotAParameter(name, signature.name);
}

// The values in the procedure's order: a named one at its parameter's place, the others at
// their own; a place none fills stands as NULL, as an omitted argument does.
std::vector<std::optional<std::string>> ArgumentsInOrder(const std::string& procedure,
                                                         const std::vector<RpcParameter>& values) {
  std::vector<std::optional<std::string>> arguments;
  const bool named = std::any_of(values.begin(), values.end(),
                                 [](const RpcParameter& value) { return !value.name.empty(); });
  // With no names at all the signature isn't looked up, and the values go out as they came.
  if (!named) {
    for (const RpcParameter& value : values) arguments.push_back(value.value);
    return arguments;
  }
  const ProcedureSignature signature = SignatureOf(procedure);
  std::vector<bool> given;
  for (std::size_t position = 0; position < values.size(); ++position) {
    const RpcParameter& value = values[position];
    const std::size_t index = value.name.empty() ? position : PlaceOf(value.name, signature);
    // Grows just as far as the highest place filled: a lone value for the third parameter gives
    // NULL, NULL and that value.
    if (index >= arguments.size()) {
      arguments.resize(index + 1);
      given.resize(index + 1, false);
    }
    // Two unnamed values can't share a place, so one of the two was named and `index` lies within
    // the signature.
    if (given[index]) throw errors::SuppliedTwice(signature.parameters[index]);
    arguments[index] = value.value;
    given[index] = true;
  }
  return arguments;
}

}  // namespace

std::vector<std::string> DeclaredNames(const std::string& declaration) {
  std::vector<std::string> names;
  // Commas inside parentheses don't separate parameters: in "@P1 numeric(10,2),@P2 int" the one at
  // depth 1 is passed over, giving @P1 and @P2.
  int depth = 0;
  bool expectName = true;
  for (std::size_t i = 0; i < declaration.size(); ++i) {
    const char c = declaration[i];
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (c == ',' && depth == 0) expectName = true;
    if (c == '@' && expectName) {
      std::size_t end = i + 1;
      while (end < declaration.size() && IsNamePart(declaration[end])) ++end;
      names.push_back(declaration.substr(i, end - i));
      expectName = false;
      i = end - 1;
    }
  }
  return names;
}

BoundStatement BindParameters(const std::string& statement,
                              const std::vector<std::string>& declared,
                              const std::vector<RpcParameter>& values) {
  std::vector<std::optional<std::string>> bound(declared.size());
  std::vector<bool> given(declared.size(), false);
  std::size_t position = 0;
  for (const RpcParameter& value : values) {
    std::size_t index = position++;
    if (!value.name.empty()) {
      index = declared.size();
      for (std::size_t i = 0; i < declared.size(); ++i) {
        if (common::EqualsIgnoringAsciiCase(declared[i], value.name)) index = i;
      }
    }
    // A value with an undeclared name, or one beyond the last parameter, is dropped.
    if (index >= declared.size()) continue;
    bound[index] = value.value;
    given[index] = true;
  }
  BoundStatement result;
  for (std::size_t i = 0; i < declared.size(); ++i) {
    // A NULL counts as given; the error is for a parameter that no value reached.
    if (!given[i]) throw MissingValue(declared[i]);
    if (bound[i]) result.parameters.emplace_back(Marker(i), *bound[i]);
  }
  for (std::size_t at = 0; at < statement.size();) {
    const char c = statement[at];
    if (c == '\'' || c == '"' || c == '[') {
      const std::size_t end = QuotedEnd(statement, at);
      result.text += statement.substr(at, end - at);
      at = end;
      continue;
    }
    // Both signs of a name such as @@ROWCOUNT fail this test, the first for what follows it and
    // the second for what comes before, so the name is copied unchanged.
    const bool variable = c == '@' && (at == 0 || statement[at - 1] != '@') &&
                          at + 1 < statement.size() && statement[at + 1] != '@';
    if (!variable) {
      result.text += c;
      ++at;
      continue;
    }
    // Takes the whole name before comparing, so @P10 isn't read as @P1 followed by 0.
    std::size_t end = at + 1;
    while (end < statement.size() && IsNamePart(statement[end])) ++end;
    const std::string name = statement.substr(at, end - at);
    std::size_t index = declared.size();
    for (std::size_t i = 0; i < declared.size(); ++i) {
      if (common::EqualsIgnoringAsciiCase(declared[i], name)) index = i;
    }
    // Not a parameter: it may be a variable the statement declares itself, and stays as written.
    if (index == declared.size()) {
      result.text += name;
    } else {
      result.text += bound[index] ? ":" + Marker(index) : std::string("NULL");
    }
    at = end;
  }
  return result;
}

BoundStatement ProcedureStatement(const std::string& name,
                                  const std::vector<RpcParameter>& values) {
  const bool plain = !name.empty() && (std::isalpha(static_cast<unsigned char>(name[0])) ||
                                       name[0] == '_' || name[0] == '#');
  // The name becomes part of the statement's text, unlike the values, so a space, quote or bracket
  // in it raises the error; dots pass, for a qualified name.
  for (const char c : name) {
    if (!plain || !(IsNamePart(c) || c == '.')) throw errors::UnknownProcedure(name);
  }
  const std::vector<std::optional<std::string>> arguments = ArgumentsInOrder(name, values);
  BoundStatement result{"EXEC " + name, {}};
  // Values "a" and NULL give "EXEC name :_p1, NULL", with "a" bound to _p1.
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    result.text += i == 0 ? " " : ", ";
    if (!arguments[i]) {
      result.text += "NULL";
      continue;
    }
    result.text += ":" + Marker(i);
    result.parameters.emplace_back(Marker(i), *arguments[i]);
  }
  return result;
}

}  // namespace platform::local::tds
