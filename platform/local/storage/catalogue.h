// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/local/storage/catalogue_records.h"
#include "platform/local/storage/sqlite_database.h"

namespace platform::local {

// How long a statement waits for another client's catalogue transaction before it fails with
// error 1222.
constexpr std::chrono::milliseconds kCatalogueLockWait{10000};

// The server's catalogue: one SQLite file in the instance folder, shared by every process that
// uses the instance. Callers wrap each statement in one SqliteTransaction on Sql().
class Catalogue {
 public:
  // Opens the instance's catalogue, creating the instance with its databases on first use and
  // finishing what a crash left (staged_files.h). A missing or empty catalogue beside database
  // files raises ServerError 945 and changes nothing.
  explicit Catalogue(const std::filesystem::path& instance,
                     std::chrono::milliseconds lockWait = kCatalogueLockWait);

  SqliteDatabase& Sql() { return sql_; }

  std::optional<DatabaseRecord> FindDatabase(const std::string& name);
  std::vector<DatabaseRecord> Databases();
  // The names of the databases other than the four system ones, in name order. Read from the
  // name index alone: with many databases, reading whole records is most of a listing's time.
  std::vector<std::string> UserDatabaseNames();
  // Every database's name, the oldest first: the order their ids follow.
  std::vector<std::string> DatabaseNamesInCreationOrder();
  void InsertDatabase(const DatabaseRecord& database);
  // Removes the database with its users and role members.
  void DeleteDatabase(const std::string& name);

  std::optional<LoginRecord> FindLogin(const std::string& name);
  std::vector<LoginRecord> Logins();
  void InsertLogin(const LoginRecord& login);
  void SetDefaultDatabase(const std::string& login, const std::string& database);
  void SetPasswordHash(const std::string& login, const std::string& hash);

  std::vector<UserRecord> Users(const std::string& database);
  std::optional<UserRecord> FindUser(const std::string& database, const std::string& name);
  void InsertUser(const std::string& database, const UserRecord& user);
  void SetUserLogin(const std::string& database, const std::string& user, const std::string& sid);

  std::vector<RoleMemberRecord> RoleMembers(const std::string& database);
  void AddRoleMember(const std::string& database, const RoleMemberRecord& member);

  std::optional<DeviceRecord> FindDevice(const std::string& name);
  void InsertDevice(const DeviceRecord& device);
  void DeleteDevice(const std::string& name);

  std::vector<PendingStep> PendingSteps();
  void AddPendingStep(const PendingStep& step);
  void ClearPendingSteps();

 private:
  void CreateIfNeeded(const std::filesystem::path& instance);
  void AddPendingTable();
  void AddServerOrderIndex();

  SqliteDatabase sql_;
};

}  // namespace platform::local
