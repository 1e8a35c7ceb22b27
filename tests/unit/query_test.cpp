// SPDX-License-Identifier: MIT
#include "catalogue/query.h"

#include <gtest/gtest.h>

#include "fake_connection.h"

namespace {

using catalogue::Query;

// Checks a cursor over a query result, using a fake connection that answers by statement text. The
// tests open the query, move through the rows, read fields and search, and look at the recorded
// fetches to see when the server was asked. Rows are fetched once per open, so later moves and
// searches work on the query's own copy. Being open and being at the end are separate states: an
// empty result is open and at its end at once.
class QueryTest : public ::testing::Test {
 protected:
  QueryTest() {
    platform::RowSet rows;
    rows.columns = {"CATALOG_NAME", "DESCRIPTION"};
    // One name starts in lower case and one has accented letters, which the search tests rely on.
    // The descriptions are null to tell null from an empty text.
    rows.rows = {{"Vendas", std::nullopt}, {"estoque", std::nullopt}, {"Ação", std::nullopt}};
    connection.results["LIST"] = rows;
  }
  fakes::FakeConnection connection;
};

TEST_F(QueryTest, OpensOnFirstRowAndStaysOnLastAtEnd) {
  Query query(connection, "LIST");
  EXPECT_FALSE(query.IsOpen());
  query.Open();
  ASSERT_TRUE(query.IsOpen());
  EXPECT_FALSE(query.Eof());
  EXPECT_EQ(query.FieldAsText("CATALOG_NAME"), "Vendas");
  // Column names are found without regard to case.
  EXPECT_EQ(query.FieldAsText("catalog_name"), "Vendas");
  // A null field reads as an empty text instead of raising.
  EXPECT_EQ(query.FieldAsText("DESCRIPTION"), "");
  // Two moves reach the third and last row, which is not yet the end. Only the next move, which
  // finds no further row, sets Eof, and the cursor stays on the last row so its fields remain
  // readable.
  query.Next();
  query.Next();
  EXPECT_FALSE(query.Eof());
  EXPECT_EQ(query.FieldAsText("CATALOG_NAME"), "Ação");
  query.Next();
  EXPECT_TRUE(query.Eof());
  EXPECT_EQ(query.FieldAsText("CATALOG_NAME"), "Ação");
  query.Next();
  EXPECT_EQ(query.FieldAsText("CATALOG_NAME"), "Ação");
}

TEST_F(QueryTest, RowsAreALocalCopy) {
  Query query(connection, "LIST");
  query.Open();
  // Empties the fake server after the open. The next row can then only come from the copy, and the
  // fetch count confirms that nothing was read again.
  connection.results.clear();
  query.Next();
  EXPECT_EQ(query.FieldAsText("CATALOG_NAME"), "estoque");
  EXPECT_EQ(connection.fetches.size(), 1u);
}

TEST_F(QueryTest, EmptyResultIsAtEndAndHasNoField) {
  // No reply is primed for this statement, so the fake gives a result without rows.
  Query query(connection, "NOTHING");
  query.Open();
  EXPECT_TRUE(query.IsOpen());
  EXPECT_TRUE(query.Eof());
  EXPECT_THROW(query.FieldAsText("CATALOG_NAME"), platform::DatabaseError);
}

TEST_F(QueryTest, UnknownColumnRaises) {
  Query query(connection, "LIST");
  query.Open();
  EXPECT_THROW(query.FieldAsText("NAME"), platform::DatabaseError);
}

TEST_F(QueryTest, LocateIgnoresAsciiCaseAndNeverRaises) {
  Query query(connection, "LIST");
  // Searching a closed query gives false, where an error might be expected.
  EXPECT_FALSE(query.Locate("CATALOG_NAME", "VENDAS"));  // closed
  query.Open();
  EXPECT_TRUE(query.Locate("CATALOG_NAME", "ESTOQUE"));
  EXPECT_EQ(query.FieldAsText("CATALOG_NAME"), "estoque");
  // Only the last letter differs here, and it is ASCII, so the name matches. In the next line the
  // accented letters differ in case as well and are not folded. The value must also match in full,
  // so VENDA and a leading blank fail.
  EXPECT_TRUE(query.Locate("CATALOG_NAME", "AçãO"));
  EXPECT_FALSE(query.Locate("CATALOG_NAME", "AÇÃO"));
  EXPECT_FALSE(query.Locate("CATALOG_NAME", "VENDA"));
  EXPECT_FALSE(query.Locate("CATALOG_NAME", " VENDAS"));
  EXPECT_FALSE(query.Locate("NO_SUCH_COLUMN", "VENDAS"));
  // A null does not match an empty text, although FieldAsText shows both the same way.
  EXPECT_FALSE(query.Locate("DESCRIPTION", ""));
}

TEST_F(QueryTest, LocateAfterEndFindsAndClearsEnd) {
  Query query(connection, "LIST");
  query.Open();
  // Three moves reach the end of three rows; the fourth shows that moving on from there changes
  // nothing.
  for (int i = 0; i < 4; ++i) query.Next();
  ASSERT_TRUE(query.Eof());
  // The match is the first row while the cursor is on the last, so the search must start from the
  // top and not from the current row.
  EXPECT_TRUE(query.Locate("CATALOG_NAME", "vendas"));
  EXPECT_FALSE(query.Eof());
}

TEST_F(QueryTest, ReopensWithNewParameterValue) {
  connection.results["FILES :P"] = fakes::FakeConnection::Column("LogicalName", {"A"});
  Query query(connection, "FILES :P");
  query.SetParameter("P", "one");
  query.Open();
  query.Close();
  EXPECT_FALSE(query.IsOpen());
  // The value is changed while the query is closed and takes effect with the next Open, which
  // fetches again. The first recorded fetch must still hold the old value.
  query.SetParameter("P", "two");
  query.Open();
  ASSERT_EQ(connection.fetches.size(), 2u);
  EXPECT_EQ(connection.fetches[0].parameters, (platform::Parameters{{"P", "one"}}));
  EXPECT_EQ(connection.fetches[1].parameters, (platform::Parameters{{"P", "two"}}));
}

TEST_F(QueryTest, FailedOpenRaisesTheServersMessageAndLeavesItClosed) {
  connection.errors["BAD"] = "Incorrect syntax near 'BAD'.";
  Query query(connection, "BAD");
  try {
    query.Open();
    FAIL() << "no error";
  } catch (const platform::DatabaseError& error) {
    EXPECT_STREQ(error.what(), "Incorrect syntax near 'BAD'.");
  }
  // A failed Open leaves the query as it was before, so a search gives false and does not raise.
  EXPECT_FALSE(query.IsOpen());
  EXPECT_FALSE(query.Locate("CATALOG_NAME", "X"));
}

}  // namespace
