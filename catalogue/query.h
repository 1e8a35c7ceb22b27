// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/database.h"

namespace catalogue {

// A query over the live connection. Opening it copies every row, so the connection is free for
// other statements while the query stays open; the cursor then walks that local copy.
class Query {
 public:
  Query(platform::Connection& connection, std::string text);

  // Binds the text value of the ":NAME" marker; takes effect at the next Open.
  void SetParameter(const std::string& name, const std::string& value);
  // Runs the text and puts the cursor on the first row. Raises platform::DatabaseError.
  void Open();
  void Close();
  bool IsOpen() const { return open_; }

  // True once Next moved past the last row, or when there are no rows.
  bool Eof() const;
  // At the last row it sets the end-of-rows flag and stays there.
  void Next();
  // The current row's value of the column (named in any letter case); null reads as "".
  // Raises platform::DatabaseError for an unknown column or a closed or empty query.
  std::string FieldAsText(std::string_view column) const;
  // The same by the column's position, for reading a column row after row without looking its
  // name up each time.
  std::string FieldAsText(std::size_t field) const;
  // The position of the column (named in any letter case). Raises platform::DatabaseError for an
  // unknown column.
  std::size_t FieldIndex(std::string_view column) const;

  // Moves to the first row whose column equals the value, ignoring the letter case of ASCII
  // letters. Never raises: a search that cannot run counts as no match.
  bool Locate(std::string_view column, std::string_view value) noexcept;

 private:
  platform::Connection& connection_;
  std::string text_;
  platform::Parameters parameters_;
  platform::RowSet rows_;
  std::size_t current_ = 0;
  bool eof_ = true;
  bool open_ = false;
};

}  // namespace catalogue
