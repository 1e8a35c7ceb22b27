// SPDX-License-Identifier: MIT
#include "platform/local/server/result_columns.h"

#include <map>

namespace platform::local::tds {

// Gives the engine's answers the column types and message numbers a client expects from the real
// server. ResultColumns looks each name up in a fixed table, with its letter case as written, and
// keeps the order of the names; InfoNumber goes by how a message begins.
std::vector<Column> ResultColumns(const std::vector<std::string>& names) {
  static const std::map<std::string, ColumnType> kTypes = {
      {"CATALOG_NAME", {ColumnKind::kNVarChar, 128}},
      {"DESCRIPTION", {ColumnKind::kNVarChar, 1}},
      {"LogicalName", {ColumnKind::kNVarChar, 128}},
      {"PhysicalName", {ColumnKind::kNVarChar, 260}},
      {"Type", {ColumnKind::kChar, 1}},
      {"FileGroupName", {ColumnKind::kNVarChar, 128}},
      {"Size", {ColumnKind::kNumeric, 20}},
      {"MaxSize", {ColumnKind::kNumeric, 20}},
      {"ProductVersion", {ColumnKind::kNVarChar, 128}},
      {"InstanceName", {ColumnKind::kNVarChar, 128}},
      {"filename", {ColumnKind::kNChar, 260}},
      {"physical_name", {ColumnKind::kNVarChar, 260}},
  };
  std::vector<Column> columns;
  for (const std::string& name : names) {
    const auto known = kTypes.find(name);
    columns.push_back(
        {name, known != kTypes.end() ? known->second : ColumnType{ColumnKind::kNVarChar, 4000}});
  }
  return columns;
}

// The text is compared from its first character and with its letter case, so a change to the
// engine's wording turns 4035 or 3014 into 0.
int InfoNumber(const std::string& text) {
  if (text.starts_with("Processed ")) return 4035;
  if (text.starts_with("BACKUP DATABASE successfully processed ") ||
      text.starts_with("RESTORE DATABASE successfully processed ")) {
    return 3014;
  }
  return 0;
}

}  // namespace platform::local::tds
