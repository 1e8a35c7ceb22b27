// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace platform::sql {

// Maps an OLE DB connection string for SQL Server onto an ODBC one for the named driver:
// Data Source, Integrated Security, User ID, Password, Workstation ID, Auto Translate, Packet Size,
// Use Encryption for Data and Initial Catalog carry over, each value braced where a driver needs it
// (common::OdbcValue); attributes ODBC has no counterpart for, and unknown ones, are dropped.
std::string OdbcConnectionString(const std::string& oledbConnectionString,
                                 const std::string& odbcDriver);

}  // namespace platform::sql
