// SPDX-License-Identifier: MIT
#include "platform/sql/odbc_connection_string.h"

#include <gtest/gtest.h>

namespace platform::sql {
namespace {

struct MappingCase {
  const char* oledb;
  const char* driver;
  const char* expected;
};

class OdbcConnectionStringTest : public testing::TestWithParam<MappingCase> {};

TEST_P(OdbcConnectionStringTest, MapsOntoOdbcAttributes) {
  const MappingCase& row = GetParam();
  EXPECT_EQ(OdbcConnectionString(row.oledb, row.driver), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OdbcConnectionStringTest,
    testing::Values(
        MappingCase{"Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;"
                    "Data Source=CAIXA01;Use Procedure for Prepare=1;Auto Translate=True;"
                    "Packet Size=4096;Workstation ID=CAIXA01;Use Encryption for Data=False;"
                    "Tag with column collation when possible=False",
                    "ODBC Driver 17 for SQL Server",
                    "DRIVER={ODBC Driver 17 for SQL Server};Trusted_Connection=Yes;"
                    "Server=CAIXA01;AutoTranslate=Yes;PacketSize=4096;WSID=CAIXA01;Encrypt=No"},
        MappingCase{"Auto Translate=False;Use Encryption for Data=True", "FreeTDS",
                    "DRIVER={FreeTDS};AutoTranslate=No;Encrypt=Yes"},
        // Names and keyword values in any letter case, blanks around them.
        MappingCase{" data source = host ; INTEGRATED SECURITY=sspi;auto translate=TRUE", "FreeTDS",
                    "DRIVER={FreeTDS};Server=host;Trusted_Connection=Yes;"
                    "AutoTranslate=Yes"},
        // Values with no ODBC meaning and unknown names are dropped.
        MappingCase{"Integrated Security=Maybe;Auto Translate=1;Colour=Blue;Data Source=h",
                    "FreeTDS", "DRIVER={FreeTDS};Server=h"},
        // Quoted OLE DB values, separators inside them braced for ODBC.
        MappingCase{"Data Source=\"a;b\";Workstation ID='it''s'", "FreeTDS",
                    "DRIVER={FreeTDS};Server={a;b};WSID=it's"},
        // Braces only where a driver needs them: a ";", a "{" first, blanks at the ends; a "}"
        // inside them doubled, and a ";" after a braced last value (FreeTDS 1.3 keeps the brace
        // of one that ends the string).
        MappingCase{"Data Source=x{y}z", "Dri}ver", "DRIVER={Dri}}ver};Server=x{y}z"},
        MappingCase{"Data Source=\"{a}\";Workstation ID=' w '", "FreeTDS",
                    "DRIVER={FreeTDS};Server={{a}}};WSID={ w };"},
        // A SQL login: the password quoted for OLE DB arrives as it was written.
        MappingCase{"Provider=SQLOLEDB.1;User ID=\"VELMORA\";Password=\" a;\"\"b=c \";"
                    "Persist Security Info=False;Data Source=CAIXA01,1433",
                    "FreeTDS", "DRIVER={FreeTDS};UID=VELMORA;PWD={ a;\"b=c };Server=CAIXA01,1433"},
        // The database a login starts in.
        MappingCase{"Data Source=h;Initial Catalog=Ação 1", "FreeTDS",
                    "DRIVER={FreeTDS};Server=h;Database=Ação 1"},
        // Segments without "=" and empty ones are skipped; an empty value stays.
        MappingCase{";;junk;Data Source=;Workstation ID=W;", "FreeTDS",
                    "DRIVER={FreeTDS};Server=;WSID=W"},
        MappingCase{"", "SQLite3", "DRIVER={SQLite3}"}));

}  // namespace
}  // namespace platform::sql
