// SPDX-License-Identifier: MIT
#include "platform/local/client/osql_output.h"

#include <algorithm>

#include "common/text.h"

namespace platform::local {

namespace {

// Lays out server replies and errors as the text the client prints. FormatReply puts the
// informational messages first and adds the table only when the reply has rows, so a statement
// without a result set gets no count line. FormatRows measures all cells before writing the first
// line, because TableLine needs the final column widths.
constexpr const char* kNull = "NULL";

// Leaves longer text whole: std::min keeps the unsigned subtraction from wrapping round.
std::string Padded(const std::string& text, std::size_t width) {
  return text + std::string(width - std::min(width, text.size()), ' ');
}

std::string TableLine(const std::vector<std::string>& cells,
                      const std::vector<std::size_t>& widths) {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) line += " " + Padded(cells[i], widths[i]);
  return line + "\n";
}

}  // namespace

// Columns id and name with rows (7, Ana) and (12, null) get widths 2 and 4, so the dashes are "--"
// and "----" and the last line reads "(2 rows affected)".
std::string FormatRows(const platform::RowSet& rows) {
  const std::size_t columnCount = rows.columns.size();
  std::vector<std::size_t> widths(columnCount);
  std::vector<std::vector<std::string>> cells;
  for (const auto& row : rows.rows) {
    std::vector<std::string> line;
    for (const auto& value : row) line.push_back(value.value_or(kNull));
    cells.push_back(std::move(line));
  }
  std::vector<std::string> dashes;
  for (std::size_t i = 0; i < columnCount; ++i) {
    widths[i] = rows.columns[i].size();
    // Reads line[i] unchecked, so each row must have a cell for every column.
    for (const auto& line : cells) widths[i] = std::max(widths[i], line[i].size());
    dashes.push_back(std::string(widths[i], '-'));
  }
  std::string text = TableLine(rows.columns, widths) + TableLine(dashes, widths);
  for (const auto& line : cells) text += TableLine(line, widths);
  const std::size_t count = rows.rows.size();
  return text + "\n(" + std::to_string(count) + (count == 1 ? " row" : " rows") + " affected)\n";
}

std::string FormatServerMessage(const ServerMessage& message, const std::string& serverName,
                                int line) {
  return "Msg " + std::to_string(message.number) + ", Level " + std::to_string(message.level) +
         ", State " + std::to_string(message.state) + ", Server " + serverName + ", Line " +
         std::to_string(line) + "\n" + message.text + "\n";
}

std::string FormatServerError(const ServerError& error, const std::string& serverName) {
  std::string text;
  for (const ServerMessage& message : error.Messages()) {
    text += FormatServerMessage(message, serverName, message.line);
  }
  return text;
}

std::string FormatReply(const ServerReply& reply) {
  std::string text;
  for (const ServerMessage& message : reply.messages) text += message.text + "\n";
  if (reply.hasRows) text += FormatRows(reply.rows);
  return text;
}

std::string FormatBatch(const BatchReply& batch, const std::string& serverName) {
  std::string text;
  for (const StatementOutcome& outcome : batch.statements) {
    text += FormatReply(outcome.reply);
    if (outcome.error) text += FormatServerError(*outcome.error, serverName);
  }
  return text;
}

}  // namespace platform::local
