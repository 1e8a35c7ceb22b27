// SPDX-License-Identifier: MIT
#include "catalogue/query.h"

#include <algorithm>

#include "common/text.h"

namespace catalogue {

// Runs a statement over a borrowed connection and walks a local copy of its rows. Open fetches the
// whole set and places the cursor, Next and Locate move it, and the field readers take the row at
// current_. Next stays on the last row when it raises the end flag, so current_ remains a valid
// index while an open query has rows. The connection is held by reference and must outlive the
// query.
Query::Query(platform::Connection& connection, std::string text)
    : connection_(connection), text_(std::move(text)) {}

void Query::SetParameter(const std::string& name, const std::string& value) {
  auto same = [&](const auto& p) { return p.first == name; };
  auto it = std::find_if(parameters_.begin(), parameters_.end(), same);
  if (it == parameters_.end()) {
    parameters_.emplace_back(name, value);
  } else {
    // Names are matched exactly, letter case included; binding one again replaces its value and
    // keeps its place in the list.
    it->second = value;
  }
}

void Query::Open() {
  // Closing first means that a Fetch that raises leaves the query closed and without rows, not
  // showing the earlier result.
  Close();
  rows_ = connection_.Fetch(text_, parameters_);
  current_ = 0;
  eof_ = rows_.rows.empty();
  open_ = true;
}

void Query::Close() {
  open_ = false;
  eof_ = true;
  rows_ = {};
  current_ = 0;
}

bool Query::Eof() const {
  return !open_ || eof_;
}

void Query::Next() {
  if (!open_) return;
  // With three rows current_ goes 0, 1, 2; the third call changes only eof_.
  if (current_ + 1 < rows_.rows.size()) {
    ++current_;
  } else {
    eof_ = true;
  }
}

std::size_t Query::FieldIndex(std::string_view column) const {
  for (std::size_t i = 0; i < rows_.columns.size(); ++i) {
    if (common::EqualsIgnoringAsciiCase(rows_.columns[i], column)) return i;
  }
  throw platform::DatabaseError("Field '" + std::string(column) + "' not found");
}

std::string Query::FieldAsText(std::string_view column) const {
  if (!open_ || rows_.rows.empty()) {
    throw platform::DatabaseError("Query has no current row");
  }
  return FieldAsText(FieldIndex(column));
}

std::string Query::FieldAsText(std::size_t field) const {
  // The end flag is not checked here: after Next has passed the end, this still reads the last
  // row.
  if (!open_ || rows_.rows.empty()) {
    throw platform::DatabaseError("Query has no current row");
  }
  const auto& row = rows_.rows[current_];
  // A position past the row's end reads as empty text, like a null, so a wrong index raises
  // nothing.
  if (field >= row.size() || !row[field]) return {};
  return *row[field];
}

bool Query::Locate(std::string_view column, std::string_view value) noexcept {
  try {
    if (!open_) return false;
    const std::size_t index = FieldIndex(column);
    for (std::size_t i = 0; i < rows_.rows.size(); ++i) {
      const auto& cell = rows_.rows[i].size() > index ? rows_.rows[i][index] : std::nullopt;
      if (cell && common::EqualsIgnoringAsciiCase(*cell, value)) {
        current_ = i;
        // A match clears the end flag, so a cursor that had run out can be read on from the row
        // found; without a match the cursor stays where it was.
        eof_ = false;
        return true;
      }
    }
  } catch (...) {
    // A search that cannot run counts as no match.
  }
  return false;
}

}  // namespace catalogue
