// SPDX-License-Identifier: MIT
#include "storage_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <utility>

#include <QByteArray>
#include <QtGlobal>

#include "platform/local/storage/backup_file.h"
#include "platform/local/storage/catalogue.h"
#include "platform/local/storage/database_payload.h"
#include "platform/local/storage/instance.h"
#include "platform/local/storage/server_error.h"
#include "platform/local/storage/staged_files.h"
#include "platform/os/utf8_path.h"

namespace test {

// Gives tests a disposable database instance, ways to run statements on it and ways to read back
// what they left. Run opens a new server on the instance folder for a single statement, while Osql
// and StoppableOsql start a client process that finds the same folder through UTILBD_INSTANCE; the
// folder is what these calls share. RestoreInto and RestoreFrom only build statement text for the
// caller to run. Payload, PayloadInSet and StateOf read the result from storage, and
// ExpectWholeAfterReopening checks the instance as a whole.
StorageFixture::StorageFixture(const std::filesystem::path& root)
    : root_(root.empty() ? folder_.Path() : root), instance_(root_ / "server") {
  // The members are initialised in the order the header declares them, each from the one before:
  // folder_, then root_, then instance_. The temporary folder is made even when root is given, as
  // PayloadInSet writes there. A folder that already exists is no error.
  std::filesystem::create_directories(root_ / "copias");
  Run("EXEC SP_ADDUMPDEVICE 'DISK','VendasDEV', '" + BackupFile().string() + "'");
  SetPayload("Vendas", "pedido 1: 3 caixas");
}

// An empty name gives the data folder itself, which ExpectWholeAfterReopening relies on.
std::filesystem::path StorageFixture::DataFile(const std::string& name) const {
  return platform::local::DataFolder(instance_) / name;
}

platform::local::ServerReply StorageFixture::Run(const std::string& statement) {
  platform::local::LocalServer server(instance_);
  return server.Run(statement, {}, "master");
}

// Only ServerError becomes a number; any other exception goes on to the test.
int StorageFixture::ErrorNumberOf(const std::string& statement) {
  try {
    Run(statement);
    return 0;
  } catch (const platform::local::ServerError& error) {
    return error.Number();
  }
}

std::vector<int> StorageFixture::MessageNumbersOf(const std::string& statement) {
  try {
    Run(statement);
  } catch (const platform::local::ServerError& error) {
    std::vector<int> numbers;
    for (const auto& message : error.Messages()) numbers.push_back(message.number);
    return numbers;
  }
  return {};
}

ProcessResult StorageFixture::Osql(const std::string& statement,
                                   std::vector<std::pair<std::string, std::string>> environment) {
  return RunClient(UTILBD_OSQL_PATH, statement, std::move(environment));
}

ProcessResult StorageFixture::StoppableOsql(
    const std::string& statement, std::vector<std::pair<std::string, std::string>> environment) {
  return RunClient(UTILBD_STOPPABLE_OSQL_PATH, statement, std::move(environment));
}

ProcessResult StorageFixture::RunClient(
    const std::string& client, const std::string& statement,
    std::vector<std::pair<std::string, std::string>> environment) {
  // The vector came by value, so the caller's list stays as it was.
  environment.emplace_back("UTILBD_INSTANCE", instance_.string());
  return RunProcess(client, {"-E", "-Q", statement}, environment);
}

// The options are glued on right after the last MOVE, so they must be empty or start with a comma,
// as ", REPLACE" does.
std::string StorageFixture::RestoreInto(const std::string& name, const std::string& options) {
  return RestoreFrom(BackupFile(), name, options);
}

// The logical names are fixed, so the backup must hold Vendas_Data and Vendas_Log; only the target
// files follow the name: "RC3" goes to RC3.mdf and RC3.LDF.
std::string StorageFixture::RestoreFrom(const std::filesystem::path& backup,
                                        const std::string& name, const std::string& options) {
  return "RESTORE DATABASE " + name + " FROM DISK = '" + backup.string() +
         "' WITH MOVE 'Vendas_Data' TO '" + DataFile(name + ".mdf").string() +
         "', MOVE 'Vendas_Log' TO '" + DataFile(name + ".LDF").string() + "'" + options;
}

std::string StorageFixture::Payload(const std::string& database) {
  return platform::local::ReadDatabasePayload(instance_, database);
}

void StorageFixture::SetPayload(const std::string& database, const std::string& text) {
  platform::local::WriteDatabasePayload(instance_, database, text);
}

std::string StorageFixture::PayloadInSet(int position) {
  const platform::local::BackupReader reader(BackupFile(), BackupFile().string(), position);
  const std::filesystem::path copy = folder_.Path() / "set-copy";
  // The file is opened as kCreateNew below, so an earlier call's copy has to go first; removing an
  // absent file is no error.
  std::filesystem::remove(copy);
  {
    // The inner block ends the handle's life before the copy is read back.
    platform::local::FileHandle out(copy, platform::local::FileHandle::Open::kCreateNew);
    reader.CopyFile(0, out);
  }
  std::ifstream in(copy, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string StorageFixture::StateOf(const std::string& database) {
  platform::local::Catalogue catalogue(instance_);
  const auto record = catalogue.FindDatabase(database);
  if (!record) return "no " + database;
  std::string state = record->name + "|" + record->dataLogicalName + "|" + record->dataPath + "|" +
                      record->logLogicalName + "|" + record->logPath + "\n";
  for (const auto& user : catalogue.Users(database)) {
    state += "user " + user.name + " " + user.loginSid.value_or("-") + "\n";
  }
  for (const auto& member : catalogue.RoleMembers(database)) {
    state += "role " + member.role + " " + member.member + "\n";
  }
  // The paths come from the catalogue's record, not from DataFile, so the text shows the files the
  // database really points to.
  for (const std::string& file : {record->dataPath, record->logPath}) {
    state += "file " + ReadAll(platform::os::Utf8Path(file)) + "\n";
  }
  return state;
}

void StorageFixture::ExpectWholeAfterReopening() {
  platform::local::Catalogue catalogue(instance_);
  for (const auto& entry : std::filesystem::directory_iterator(DataFile(""))) {
    EXPECT_FALSE(platform::local::IsStagedName(entry.path())) << entry.path();
  }
  const std::filesystem::path staging = platform::local::StagingFolder(instance_);
  EXPECT_TRUE(!std::filesystem::exists(staging) || std::filesystem::is_empty(staging));
  // Held to the end of the method, so the pending steps and the list of databases are read from
  // one state of the catalogue.
  platform::local::SqliteTransaction transaction(catalogue.Sql(),
                                                 platform::local::SqliteTransaction::Kind::kRead);
  EXPECT_TRUE(catalogue.PendingSteps().empty());
  for (const auto& database : catalogue.Databases()) {
    EXPECT_TRUE(std::filesystem::is_regular_file(database.dataPath)) << database.dataPath;
    EXPECT_TRUE(std::filesystem::is_regular_file(database.logPath)) << database.logPath;
  }
}

ScopedVariable::ScopedVariable(const char* name, const char* value) : name_(name) {
  // Copied at once, because the pointer getenv returns may stop being valid when the variable
  // changes. With no earlier value old_ stays empty, and the destructor unsets the variable.
  if (const char* old = std::getenv(name)) old_ = old;
  if (value) {
    qputenv(name, QByteArray(value));
  } else {
    qunsetenv(name);
  }
}

ScopedVariable::~ScopedVariable() {
  if (old_) {
    qputenv(name_, QByteArray(old_->c_str()));
  } else {
    qunsetenv(name_);
  }
}

std::string ReadAll(const std::filesystem::path& file) {
  // Binary mode and stream buffer iterators keep line ends, blanks and zero bytes as they are.
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace test
