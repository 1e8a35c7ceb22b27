// SPDX-License-Identifier: MIT
#include "common/connection_attributes.h"

#include <gtest/gtest.h>

namespace {

// Checks how values are quoted for ODBC and OLE DB connection strings and how OLE DB attributes
// are read back. The two formats differ: ODBC wraps a value in braces, OLE DB in quotes.
TEST(OdbcValue, BracesOnlyWhatADriverWouldCutOrTrim) {
  struct Case {
    const char* value;
    const char* written;
    bool everyDriver;
  };
  // Inside braces only the closing one is doubled: "a;}" becomes "{a;}}}", while "{a" becomes
  // "{{a}".
  const Case cases[] = {
      {"plain", "plain", true}, {"", "", true},
      {"a=b", "a=b", true},     {"x{y}z", "x{y}z", true},  // braces matter only first
      {"Ação", "Ação", true},   {"a;b", "{a;b}", true},
      {"{a", "{{a}", true},     {" a", "{ a}", true},
      {"a ", "{a }", true},     {"a;}", "{a;}}}", false},  // FreeTDS 1.3 would read "a;}}"
      {"{x}", "{{x}}}", false}, {" }", "{ }}}", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(common::OdbcValue(c.value), c.written) << c.value;
    EXPECT_EQ(common::EveryOdbcDriverReadsExactly(c.value), c.everyDriver) << c.value;
  }
}

TEST(OleDbAttributes, QuotedValuesAndNamesInAnyCase) {
  // Blanks around unquoted text are dropped but kept inside quotes, where a semicolon does not end
  // the value. "junk" and the empty parts must not disturb the lookups.
  const std::string text = "Data Source = h,1433 ;user id=\"a\"\"b\";PASSWORD=' x;y ';junk;;";
  EXPECT_EQ(common::OleDbAttribute(text, "data source"), "h,1433");
  EXPECT_EQ(common::OleDbAttribute(text, "User ID"), "a\"b");
  EXPECT_EQ(common::OleDbAttribute(text, "Password"), " x;y ");
  EXPECT_EQ(common::OleDbAttribute(text, "Workstation ID"), std::nullopt);
  EXPECT_EQ(common::QuotedOleDbValue("say \"hi\""), "\"say \"\"hi\"\"\"");
}

}  // namespace
