// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/local/engine/select_query.h"
#include "platform/local/engine/sql_type.h"
#include "platform/local/storage/catalogue.h"
#include "platform/local/storage/server_identity.h"

namespace platform::local {

struct ViewColumn {
  std::string name;
  SqlType type;
};

// A view of the catalogue as the server's system tables show it, ready to be read: a temporary
// table of the catalogue's connection (nothing is written to the catalogue file).
struct CatalogueView {
  std::string table;
  std::vector<ViewColumn> columns;
};

// Fills the view a query names with what the catalogue holds now, with that version's columns:
// sysdatabases, sysaltfiles and syslogins (in master on 2000, everywhere from 2005), sysfiles
// (of a database), and from 2005 sys.databases, sys.master_files and sys.server_principals.
// Raises ServerError 208 for any other name, and 911 for a database that does not exist. Call
// inside a transaction on the catalogue.
CatalogueView OpenView(Catalogue& catalogue, const ServerIdentity& identity,
                       const std::string& currentDatabase, const TableName& name);

}  // namespace platform::local
