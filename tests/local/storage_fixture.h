// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "process_run.h"
#include "temporary_instance.h"

namespace test {

// An instance whose Vendas holds a known payload and whose device VendasDEV writes
// copias/vendas.bak; statements run in fresh servers or in the real client, as separate
// programs would.
class StorageFixture {
 public:
  // In a fresh temporary folder, or in root when one is given.
  explicit StorageFixture(const std::filesystem::path& root = {});

  const std::filesystem::path& Instance() const { return instance_; }
  std::filesystem::path BackupFile() const { return root_ / "copias" / "vendas.bak"; }
  std::filesystem::path DataFile(const std::string& name) const;

  platform::local::ServerReply Run(const std::string& statement);
  int ErrorNumberOf(const std::string& statement);
  // The numbers of every message of the statement's failure, in order; empty when it succeeds.
  std::vector<int> MessageNumbersOf(const std::string& statement);
  // The shipped client with extra environment variables.
  ProcessResult Osql(const std::string& statement,
                     std::vector<std::pair<std::string, std::string>> environment = {});
  // The test build of the client, the one whose stop points $UTILBD_STOP_AT and
  // $UTILBD_FREEZE_AT work (storage/stop_point.h).
  ProcessResult StoppableOsql(const std::string& statement,
                              std::vector<std::pair<std::string, std::string>> environment);

  // RESTORE of the backup's first set into name, its files moved into the data folder.
  std::string RestoreInto(const std::string& name, const std::string& options = ", REPLACE");
  std::string RestoreFrom(const std::filesystem::path& backup, const std::string& name,
                          const std::string& options);
  std::string Payload(const std::string& database);
  void SetPayload(const std::string& database, const std::string& text);
  // The data file's bytes in the backup set at that position.
  std::string PayloadInSet(int position);

  // The database as the catalogue and the disk hold it: its record, users, role members and the
  // bytes of both its files.
  std::string StateOf(const std::string& database);

  // After opening: every database the catalogue names has its files, and no temporary is left.
  void ExpectWholeAfterReopening();

 private:
  ProcessResult RunClient(const std::string& client, const std::string& statement,
                          std::vector<std::pair<std::string, std::string>> environment);

  TemporaryFolder folder_;
  std::filesystem::path root_;
  std::filesystem::path instance_;
};

// An environment variable set (or, for a null value, unset) for the life of the object, its
// earlier value put back after (the engine reads a few, such as UTILBD_SERVER_VERSION, when an
// instance is created).
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value);
  ~ScopedVariable();
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The file's bytes.
std::string ReadAll(const std::filesystem::path& file);

}  // namespace test
