// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/database.h"

namespace fakes {

// A connection that answers each statement text with a prepared row set or error.
class FakeConnection final : public platform::Connection {
 public:
  struct Call {
    std::string statement;
    platform::Parameters parameters;
  };

  void Open(const std::string& connectionString) override;
  bool IsConnected() const override { return connected; }
  platform::RowSet Fetch(const std::string& statement,
                         const platform::Parameters& parameters) override;
  void Execute(const std::string& statement, const platform::Parameters& parameters) override;
  // Calls onStatement, then gives the statement's messages and raises its error, if any.
  void ExecuteWithMessages(const std::string& statement,
                           const platform::MessageSink& onMessage) override;

  // A one-column row set.
  static platform::RowSet Column(const std::string& name, const std::vector<std::string>& values);
  // The database list as kDatabaseListQuery gives it: the names, each with no DESCRIPTION.
  static platform::RowSet DatabaseList(const std::vector<std::string>& names);
  // The answer to kServerVersionQuery (instance nullopt: the default instance).
  static platform::RowSet VersionRow(const std::string& version,
                                     const std::optional<std::string>& instance = std::nullopt);
  // A backup's file list as the server gives it: the first file the data file (Type "D"), the
  // others log files, each of 1 MiB.
  static platform::RowSet FileList(const std::vector<std::string>& logicalNames);

  // One set of a backup's header, as RESTORE HEADERONLY gives it.
  struct HeaderSet {
    std::string type = "1";  // BackupType: 1 a full database backup
    int position = 1;
    std::string database = "VENDAS";
    std::string startDate = "2026-12-20 10:30:05.000";
    int major = 8;
    int minor = 0;
    // nullopt: no HasBackupChecksums column, as on 2000.
    std::optional<bool> checksums = std::nullopt;
  };
  static platform::RowSet Header(const std::vector<HeaderSet>& sets);
  // The files of the databases as sysaltfiles or sys.master_files list them: for each,
  // "NAME.mdf" and "NAME_log.LDF" in `folder`.
  static platform::RowSet FilesOf(const std::vector<std::string>& databases,
                                  const std::string& folder, const std::string& pathColumn);

  std::string openError;  // non-empty: Open raises it
  bool connected = false;
  std::string connectionString;
  std::map<std::string, platform::RowSet> results;           // by statement text
  std::map<std::string, std::string> errors;                 // by statement text
  std::map<std::string, std::vector<std::string>> messages;  // by statement text
  // What the server does with a statement given to ExecuteWithMessages (writing a file).
  std::function<void(const std::string&)> onStatement;
  std::vector<Call> fetches;
  std::vector<Call> executes;
};

}  // namespace fakes
