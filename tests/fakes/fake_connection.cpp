// SPDX-License-Identifier: MIT
#include "fake_connection.h"

namespace fakes {

// Plays a database server from tables keyed by the exact statement text. A test fills `results`,
// `errors` and `messages`, and the code under test then opens the connection and sends statements,
// which are logged in `fetches` or `executes`. The static builders make row sets shaped like the
// server's answers, ready to be put into `results`. Statements are answered whether or not Open
// was called.
void FakeConnection::Open(const std::string& text) {
  connectionString = text;
  // The connection string is already stored, so a test can read it after a failed Open;
  // `connected` keeps its earlier value.
  if (!openError.empty()) throw platform::DatabaseError(openError);
  connected = true;
}

platform::RowSet FakeConnection::Fetch(const std::string& statement,
                                       const platform::Parameters& parameters) {
  // Logged before the error lookup, so a statement that fails is still counted.
  fetches.push_back({statement, parameters});
  if (auto error = errors.find(statement); error != errors.end()) {
    throw platform::DatabaseError(error->second);
  }
  auto result = results.find(statement);
  // A statement nobody prepared gives an empty row set rather than an error.
  return result == results.end() ? platform::RowSet{} : result->second;
}

void FakeConnection::Execute(const std::string& statement, const platform::Parameters& parameters) {
  executes.push_back({statement, parameters});
  if (auto error = errors.find(statement); error != errors.end()) {
    throw platform::DatabaseError(error->second);
  }
}

void FakeConnection::ExecuteWithMessages(const std::string& statement,
                                         const platform::MessageSink& onMessage) {
  executes.push_back({statement, {}});
  // Runs ahead of the messages and the error, so whatever it does, such as writing a file, has
  // happened even when the statement then fails.
  if (onStatement) onStatement(statement);
  if (auto found = messages.find(statement); found != messages.end()) {
    for (const std::string& message : found->second) onMessage(message);
  }
  if (auto error = errors.find(statement); error != errors.end()) {
    throw platform::DatabaseError(error->second);
  }
}

platform::RowSet FakeConnection::Column(const std::string& name,
                                        const std::vector<std::string>& values) {
  platform::RowSet rows;
  rows.columns = {name};
  for (const auto& value : values) rows.rows.push_back({value});
  return rows;
}

platform::RowSet FakeConnection::DatabaseList(const std::vector<std::string>& names) {
  platform::RowSet rows = Column("CATALOG_NAME", names);
  rows.columns.push_back("DESCRIPTION");
  // Each row needs a second cell to match the added column; nullopt stands for NULL.
  for (auto& row : rows.rows) row.push_back(std::nullopt);
  return rows;
}

platform::RowSet FakeConnection::VersionRow(const std::string& version,
                                            const std::optional<std::string>& instance) {
  platform::RowSet rows;
  rows.columns = {"ProductVersion", "InstanceName"};
  rows.rows = {{version, instance}};
  return rows;
}

platform::RowSet FakeConnection::FileList(const std::vector<std::string>& logicalNames) {
  platform::RowSet rows;
  rows.columns = {"LogicalName", "PhysicalName", "Type", "FileGroupName", "Size", "MaxSize"};
  for (std::size_t i = 0; i < logicalNames.size(); ++i) {
    // For {"V", "V_log"}, V becomes type D in PRIMARY and V_log type L with no file group; the
    // physical name is the logical one under C:\Data, without an extension.
    rows.rows.push_back({logicalNames[i], "C:\\Data\\" + logicalNames[i], i == 0 ? "D" : "L",
                         i == 0 ? std::optional<std::string>("PRIMARY") : std::nullopt, "1048576",
                         "35184372080640"});
  }
  return rows;
}

platform::RowSet FakeConnection::Header(const std::vector<HeaderSet>& sets) {
  platform::RowSet rows;
  rows.columns = {"BackupName",           "BackupType",           "Position",
                  "DatabaseName",         "BackupStartDate",      "BackupFinishDate",
                  "SoftwareVersionMajor", "SoftwareVersionMinor", "SoftwareVersionBuild"};
  // The first set decides for the whole row set, since the rows share one list of columns.
  const bool checksums = !sets.empty() && sets.front().checksums.has_value();
  if (checksums) rows.columns.push_back("HasBackupChecksums");
  for (const HeaderSet& set : sets) {
    // Cells follow the order of `columns`; the start date also fills BackupFinishDate.
    std::vector<std::optional<std::string>> row = {
        std::nullopt,  set.type,      std::to_string(set.position), set.database,
        set.startDate, set.startDate, std::to_string(set.major),    std::to_string(set.minor),
        "2039"};
    // A later set with no value of its own gets "0" here, which keeps its row as long as the
    // others.
    if (checksums) row.push_back(set.checksums.value_or(false) ? "1" : "0");
    rows.rows.push_back(std::move(row));
  }
  return rows;
}

platform::RowSet FakeConnection::FilesOf(const std::vector<std::string>& databases,
                                         const std::string& folder, const std::string& pathColumn) {
  platform::RowSet rows;
  rows.columns = {"DATABASE_NAME", pathColumn};
  for (const std::string& database : databases) {
    // Database "A" in folder "D:\x" gives "D:\x\A.mdf" and "D:\x\A_log.LDF".
    rows.rows.push_back({database, folder + "\\" + database + ".mdf"});
    rows.rows.push_back({database, folder + "\\" + database + "_log.LDF"});
  }
  return rows;
}

}  // namespace fakes
