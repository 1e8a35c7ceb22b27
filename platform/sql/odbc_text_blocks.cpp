// SPDX-License-Identifier: MIT
#include "platform/sql/odbc_text_blocks.h"

#include <algorithm>

#include "common/utf8.h"
#include "platform/database.h"

namespace platform::sql {
namespace {

// Both limits apply to a block: narrow rows stop at 256 a call, wide ones at what fits in 256 KiB.
constexpr std::size_t kLargestBlockRows = 256;
constexpr std::size_t kLargestBlockBytes = 256 * 1024;

// A block's buffers, bound column by column while it lives; the statement reads one row a call
// again after it.
class BoundBlock {
 public:
  BoundBlock(SQLHSTMT statement, const std::vector<SQLULEN>& lengths) : statement_(statement) {
    std::size_t rowBytes = 0;
    for (const SQLULEN length : lengths) {
      widths_.push_back(length + 1);  // and the terminating null the driver writes
      rowBytes += widths_.back() * sizeof(SQLWCHAR);
    }
    // With a two-byte SQLWCHAR, one column of 10 characters takes 22 bytes a row, so the row cap
    // gives 256; one of 4000 takes 8002 bytes, giving 32. A row larger than the whole limit
    // divides to 0, which the clamp raises to 1. `lengths` must not be empty, as rowBytes is the
    // divisor.
    rows_ = std::clamp<std::size_t>(kLargestBlockBytes / rowBytes, 1, kLargestBlockRows);
    texts_.resize(lengths.size());
    indicators_.resize(lengths.size());
    for (std::size_t column = 0; column < lengths.size(); ++column) {
      // Sized in full before binding: the driver keeps the raw pointers, so these vectors must not
      // be resized while the columns are bound.
      texts_[column].resize(widths_[column] * rows_);
      indicators_[column].resize(rows_);
      if (!SQL_SUCCEEDED(SQLBindCol(statement_, static_cast<SQLUSMALLINT>(column + 1), SQL_C_WCHAR,
                                    texts_[column].data(),
                                    static_cast<SQLLEN>(widths_[column] * sizeof(SQLWCHAR)),
                                    indicators_[column].data()))) {
        // The destructor does not run when the constructor throws, so the bindings are undone
        // here.
        Unbind();
        FailWithDiagnostics(statement_, "O driver ODBC não aceitou as colunas da consulta.");
      }
    }
    // From here each fetch fills up to rows_ rows and writes their count into fetched_, whose
    // address the statement holds; a copied or moved block would break that.
    if (!SQL_SUCCEEDED(SetAttribute(SQL_ATTR_ROW_ARRAY_SIZE, rows_)) ||
        !SQL_SUCCEEDED(SQLSetStmtAttr(statement_, SQL_ATTR_ROWS_FETCHED_PTR, &fetched_, 0))) {
      Unbind();
      FailWithDiagnostics(statement_, "O driver ODBC não lê blocos de linhas.");
    }
  }
  ~BoundBlock() { Unbind(); }
  BoundBlock(const BoundBlock&) = delete;
  BoundBlock& operator=(const BoundBlock&) = delete;

  // The next block; false at the end of the result.
  bool Next() {
    const SQLRETURN rc = SQLFetchScroll(statement_, SQL_FETCH_NEXT, 0);
    if (rc == SQL_NO_DATA) return false;
    if (!SQL_SUCCEEDED(rc)) {
      FailWithDiagnostics(statement_, "O driver ODBC não entregou as linhas.");
    }
    return true;
  }
  std::size_t Rows() const { return fetched_; }

  // The indicator is the value's full length in bytes without the terminating null, even when the
  // driver cut the text to fit. For a column of 10 characters (width 11), 20 bytes are 10 units
  // and pass, while 24 bytes are 12 units and raise. A negative indicator other than
  // SQL_NULL_DATA, such as SQL_NO_TOTAL, raises too.
  std::optional<std::string> Value(std::size_t row, std::size_t column) const {
    const SQLLEN indicator = indicators_[column][row];
    if (indicator == SQL_NULL_DATA) return std::nullopt;
    const std::size_t units = static_cast<std::size_t>(indicator) / sizeof(SQLWCHAR);
    if (indicator < 0 || units >= widths_[column]) {
      throw DatabaseError("O driver ODBC deu um valor maior que o de sua coluna.");
    }
    // A column's values lie widths_[column] units apart, however short each text is.
    return common::Utf8(texts_[column].data() + row * widths_[column], units);
  }

 private:
  SQLRETURN SetAttribute(SQLINTEGER attribute, SQLULEN value) {
    return SQLSetStmtAttr(statement_, attribute, reinterpret_cast<SQLPOINTER>(value), 0);
  }

  // The statement outlives the block, so no pointer into the block may stay with it, or a later
  // fetch would write into freed memory.
  void Unbind() {
    SQLFreeStmt(statement_, SQL_UNBIND);
    SetAttribute(SQL_ATTR_ROW_ARRAY_SIZE, 1);
    SQLSetStmtAttr(statement_, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
  }

  SQLHSTMT statement_;
  std::vector<std::size_t> widths_;  // characters a value's buffer holds
  std::size_t rows_ = 1;
  std::vector<std::vector<SQLWCHAR>> texts_;
  std::vector<std::vector<SQLLEN>> indicators_;
  SQLULEN fetched_ = 0;
};

}  // namespace

std::vector<std::vector<std::optional<std::string>>> ReadTextBlocks(
    SQLHSTMT statement, const std::vector<SQLULEN>& lengths) {
  std::vector<std::vector<std::optional<std::string>>> rows;
  BoundBlock block(statement, lengths);
  while (block.Next()) {
    // The last block may be partly filled: 600 rows in blocks of 256 come as 256, 256 and 88, and
    // buffer rows past Rows() are not part of it.
    for (std::size_t row = 0; row < block.Rows(); ++row) {
      std::vector<std::optional<std::string>> values;
      values.reserve(lengths.size());
      for (std::size_t column = 0; column < lengths.size(); ++column) {
        values.push_back(block.Value(row, column));
      }
      rows.push_back(std::move(values));
    }
  }
  return rows;
}

}  // namespace platform::sql
