// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "catalogue/query.h"
#include "catalogue/server_facts.h"

namespace scripts {

// The backup's header: one row per set the file holds.
inline constexpr std::string_view kHeaderQuery = "RESTORE HEADERONLY FROM DISK = :P_CAMINHO_BASE";

// The set of a backup file that a restore takes.
struct ChosenSet {
  int position = 1;      // its FILE number
  int setCount = 1;      // how many sets the file holds
  std::string database;  // the name of the database it was taken of
  std::string date;      // when it was taken: "DD/MM/YYYY HH:MM:SS", or as the server gave it
  bool hasChecksums = false;
};

// Reads every row of the open header query of the backup `file` and chooses the newest full
// database backup (the highest position). Raises ScriptValueRefused naming the cause when the
// file holds none (a log or differential backup restores nothing by itself), or when that set
// was made by a newer server than `server`, which would refuse it.
ChosenSet ChooseBackupSet(catalogue::Query& header, const std::string& file,
                          const catalogue::ServerFacts& server);

}  // namespace scripts
