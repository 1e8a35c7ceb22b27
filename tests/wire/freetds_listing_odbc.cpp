// SPDX-License-Identifier: MIT
// The client's header first: windows.h would rename its SendMessage.
#include "freetds_listing.h"

#include <windows.h>

#include <sql.h>
#include <sqlext.h>

#include <string>

namespace test {
namespace {

// Wine's ODBC has only the wide entry points; the texts here are ASCII.
std::u16string Wide(const std::string& text) {
  // Each byte becomes one UTF-16 unit, which is right for ASCII alone: a two-byte UTF-8 letter
  // would come out as two wrong units.
  return std::u16string(text.begin(), text.end());
}

// Units from 0x80 up become "?", so the transcript stays ASCII whatever the driver says.
std::string Narrow(const SQLWCHAR* text) {
  std::string narrow;
  for (; *text != 0; ++text) narrow += *text < 0x80 ? static_cast<char>(*text) : '?';
  return narrow;
}

std::string Diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
  std::string text;
  SQLWCHAR state[6];
  SQLWCHAR message[1024];
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  // Diagnostic records are numbered from 1, and the call stops succeeding past the last one, which
  // ends the loop. The buffer's size is given in characters, not bytes, hence the division.
  for (SQLSMALLINT record = 1;
       SQL_SUCCEEDED(SQLGetDiagRecW(type, handle, record, state, &native, message,
                                    sizeof message / sizeof *message, &length));
       ++record) {
    text += Narrow(state) + ": " + Narrow(message) + "\n";
  }
  return text;
}

// The rows one run of the query returned, its errors in the transcript.
int RowsOf(SQLHDBC connection, const std::string& query, std::string& transcript) {
  SQLHSTMT statement = SQL_NULL_HSTMT;
  SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement);
  std::u16string text = Wide(query);
  // -1 marks a query that failed, so it cannot be taken for one that returned no rows.
  int rows = -1;
  if (SQL_SUCCEEDED(SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(text.data()), SQL_NTS))) {
    rows = 0;
    while (SQL_SUCCEEDED(SQLFetch(statement))) ++rows;
    transcript += std::to_string(rows) + " rows\n";
  } else {
    // The diagnostics belong to the statement handle and have to be read before it is freed.
    transcript += Diagnostics(SQL_HANDLE_STMT, statement);
  }
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
  return rows;
}

}  // namespace

// A failed connection is still a result here: listings stays 0 and the transcript holds the
// driver's reason.
std::optional<FreeTdsListing> ListTwiceThroughFreeTds(WireInstance& instance,
                                                      const std::string& encryption) {
  FreeTdsListing listing;
  SQLHENV environment = SQL_NULL_HENV;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment);
  // The ODBC version has to be declared before a connection handle can be allocated from the
  // environment.
  SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLHDBC connection = SQL_NULL_HDBC;
  SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection);
  std::u16string login = Wide(SqlLogin(instance.Port()) + "Encryption=" + encryption + ";");
  if (SQL_SUCCEEDED(SQLDriverConnectW(connection, nullptr,
                                      reinterpret_cast<SQLWCHAR*>(login.data()), SQL_NTS, nullptr,
                                      0, nullptr, SQL_DRIVER_NOPROMPT))) {
    for (int run = 0; run < 2; ++run) {
      // A listing counts only with exactly two rows; a failed run gives -1 and adds nothing.
      if (RowsOf(connection, ListQuery(), listing.transcript) == 2) ++listing.listings;
    }
    SQLDisconnect(connection);
  } else {
    listing.transcript += Diagnostics(SQL_HANDLE_DBC, connection);
  }
  // Handles go in the reverse order of their making: the environment cannot be freed while a
  // connection handle still hangs on it.
  SQLFreeHandle(SQL_HANDLE_DBC, connection);
  SQLFreeHandle(SQL_HANDLE_ENV, environment);
  return listing;
}

}  // namespace test
