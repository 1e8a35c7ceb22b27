// SPDX-License-Identifier: MIT
#include "platform/local/server/session_statements.h"

#include <cctype>

#include "common/text.h"

namespace platform::local::tds {
namespace {

// Recognizes the few batches that concern the connection itself and answers them without the
// engine. AnswerSessionStatement tries three forms in turn: USE on the original text, then SET
// options and SELECT of known variables on an upper-case copy. Each recognizer must match the
// whole batch or decline, and a batch that all of them decline comes back as nullopt. Words serves
// the SET form by cutting at blanks, control characters and semicolons, so statements on several
// lines become one flat list.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : text) {
    if (static_cast<unsigned char>(c) <= 32 || c == ';') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

// Refuses quotes, commas, @ and =, so an assignment such as SET @X = 1 is not taken for an option.
// The hyphen is allowed for values such as -1.
bool IsPlainWord(const std::string& word) {
  for (const char c : word) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
  }
  return !word.empty();
}

// SET option value, repeated; SET TRANSACTION ISOLATION LEVEL takes its level's words.
bool OnlySetOptions(const std::vector<std::string>& words) {
  std::size_t at = 0;
  while (at < words.size()) {
    // Words not yet consumed, counting the SET at the current position; each read below at an
    // offset from at relies on a check of it.
    const std::size_t left = words.size() - at;
    if (words[at] != "SET" || left < 3) return false;
    if (words[at + 1] == "TRANSACTION") {
      if (left < 5 || words[at + 2] != "ISOLATION" || words[at + 3] != "LEVEL") return false;
      const std::string& level = words[at + 4];
      // READ COMMITTED, READ UNCOMMITTED and REPEATABLE READ take two words, which makes six with
      // the four before them; SNAPSHOT and SERIALIZABLE make five. The second word is not
      // examined.
      const bool twoWords = level == "READ" || level == "REPEATABLE";
      if (twoWords && left < 6) return false;
      at += twoWords ? 6 : 5;
      continue;
    }
    if (!IsPlainWord(words[at + 1]) || !IsPlainWord(words[at + 2])) return false;
    // The next round expects another SET here, so SET NOCOUNT ON SELECT 1 fails at SELECT and the
    // batch is declined.
    at += 3;
  }
  // An empty list matches nothing, so a blank batch is not answered as a SET.
  return !words.empty();
}

std::optional<std::string> UsedDatabase(const std::string& batch) {
  std::string rest = common::Trim(batch);
  if (rest.size() < 4 || !common::EqualsIgnoringAsciiCase(rest.substr(0, 4), "USE ")) {
    return std::nullopt;
  }
  rest = common::Trim(rest.substr(4));
  if (!rest.empty() && rest.back() == ';') rest = common::Trim(rest.substr(0, rest.size() - 1));
  if (rest.size() >= 2 && rest.front() == '[' && rest.back() == ']') {
    // Inside brackets a closing bracket is written twice: [a]]b] names the database a]b.
    return common::ReplaceAll(rest.substr(1, rest.size() - 2), "]]", "]");
  }
  for (const char c : rest) {
    // An unbracketed name must be a single word; a blank left after trimming means that more text
    // follows it.
    if (static_cast<unsigned char>(c) <= 32 || c == '[' || c == ']' || c == '\'')
      return std::nullopt;
  }
  return rest.empty() ? std::nullopt : std::optional<std::string>(rest);
}

// Expects upper-case text. One unknown item discards the columns gathered so far, because the
// answer must cover the whole list or none of it.
std::optional<SessionAnswer> SelectedVariables(const std::string& upper,
                                               const SessionFacts& facts) {
  if (!upper.starts_with("SELECT ")) return std::nullopt;
  SessionAnswer answer;
  std::string item;
  // The added comma closes the last item, so the loop needs no separate step after it. An empty
  // item, as in "SELECT @@SPID,", matches no name and declines the batch.
  const std::string list = upper.substr(7) + ",";
  for (const char c : list) {
    if (c != ',') {
      item += c;
      continue;
    }
    const std::string name = common::Trim(item);
    item.clear();
    if (name == "@@SPID") {
      answer.columns.push_back({"", {ColumnKind::kInt, 4}});
      answer.row.push_back(std::to_string(facts.spid));
    } else if (name == "@@TRANCOUNT") {
      answer.columns.push_back({"", {ColumnKind::kInt, 4}});
      answer.row.push_back("0");
    } else if (name == "@@MAX_PRECISION") {
      answer.columns.push_back({"", {ColumnKind::kInt, 4}});
      answer.row.push_back("38");
    } else if (name == "@@VERSION") {
      answer.columns.push_back({"", {ColumnKind::kNVarChar, 300}});
      answer.row.push_back("Microsoft SQL Server " + facts.productVersion);
    } else if (name == "@@SERVERNAME") {
      answer.columns.push_back({"", {ColumnKind::kNVarChar, 128}});
      answer.row.push_back(facts.serverName);
    } else if (name == "@@LANGUAGE") {
      answer.columns.push_back({"", {ColumnKind::kNVarChar, 128}});
      answer.row.push_back("us_english");
    } else {
      return std::nullopt;
    }
  }
  return answer;
}

}  // namespace

std::optional<SessionAnswer> AnswerSessionStatement(const std::string& batch,
                                                    const SessionFacts& facts) {
  // Reads the batch before it is upper-cased, so the database name keeps the case the client
  // wrote.
  if (auto database = UsedDatabase(batch)) {
    SessionAnswer answer;
    answer.useDatabase = std::move(database);
    return answer;
  }
  std::string upper = common::UpperCase(common::Trim(batch));
  // SelectedVariables cuts only at commas, so a final semicolon would stay attached to the last
  // name and keep it from matching.
  if (!upper.empty() && upper.back() == ';') upper.pop_back();
  if (OnlySetOptions(Words(upper))) return SessionAnswer{};
  return SelectedVariables(upper, facts);
}

}  // namespace platform::local::tds
