// SPDX-License-Identifier: MIT
#include "platform/local/engine/server_facts.h"

#include "common/text.h"
#include "platform/local/storage/catalogue.h"
#include "platform/local/storage/instance.h"
#include "platform/local/storage/server_error.h"
#include "platform/local/storage/server_identity.h"
#include "platform/os/utf8_path.h"

namespace platform::local {
namespace {

constexpr const char* kVersionQuery =
    "SELECT CONVERT(NVARCHAR(128), SERVERPROPERTY('PRODUCTVERSION')) AS PRODUCTVERSION, "
    "CONVERT(NVARCHAR(128), SERVERPROPERTY('INSTANCENAME')) AS INSTANCENAME";
constexpr const char* kDefaultDataPathQuery =
    "SELECT CONVERT(NVARCHAR(260), SERVERPROPERTY('INSTANCEDEFAULTDATAPATH')) AS "
    "INSTANCEDEFAULTDATAPATH";
constexpr const char* kSysfilesQuery = "SELECT FILENAME FROM MASTER..SYSFILES WHERE FILEID = 1";
constexpr const char* kMasterFilesQuery =
    "SELECT PHYSICAL_NAME FROM SYS.MASTER_FILES WHERE DATABASE_ID = 1 AND FILE_ID = 1";
// Every file of every database, as the program asks before it writes a restore script.
constexpr const char* kSysaltfilesQuery =
    "SELECT DB_NAME(DBID) AS DATABASE_NAME, FILENAME FROM MASTER..SYSALTFILES";
constexpr const char* kAllMasterFilesQuery =
    "SELECT DB_NAME(DATABASE_ID) AS DATABASE_NAME, PHYSICAL_NAME FROM SYS.MASTER_FILES";

// Upper-cased, with each run of blanks made one space and none at the ends.
std::string Normalised(const std::string& statement) {
  std::string result;
  for (const char c : common::Trim(statement)) {
    const bool blank = static_cast<unsigned char>(c) <= 32;
    if (blank && !result.empty() && result.back() == ' ') continue;
    result += blank ? ' ' : c;
  }
  return common::UpperCase(result);
}

ServerReply Rows(const std::string& column, std::optional<std::string> value) {
  ServerReply reply;
  reply.hasRows = true;
  reply.rows.columns = {column};
  reply.rows.rows = {{std::move(value)}};
  return reply;
}

std::string MasterFile(const std::filesystem::path& instance) {
  return platform::os::Utf8String(DataFolder(instance) / "master.mdf");
}

// As the server gives it, with its final separator; NULL before 2012.
std::optional<std::string> DefaultDataPath(const std::filesystem::path& instance) {
  if (ReadServerIdentity(instance).MajorVersion() < 11) return std::nullopt;
  return platform::os::Utf8String(DataFolder(instance) / "");
}

// Each database's data and log file, under the column the version names the path.
ServerReply FilesOfEveryDatabase(const std::filesystem::path& instance, const std::string& column) {
  Catalogue catalogue(instance);
  std::vector<DatabaseRecord> databases;
  {
    SqliteTransaction transaction(catalogue.Sql(), SqliteTransaction::Kind::kRead);
    databases = catalogue.Databases();
  }
  ServerReply reply;
  reply.hasRows = true;
  reply.rows.columns = {"DATABASE_NAME", column};
  for (const DatabaseRecord& database : databases) {
    reply.rows.rows.push_back({database.name, database.dataPath});
    reply.rows.rows.push_back({database.name, database.logPath});
  }
  return reply;
}

}  // namespace

std::optional<ServerReply> AnswerServerFact(const std::filesystem::path& instance,
                                            const std::string& statement) {
  const std::string text = Normalised(statement);
  if (text == kVersionQuery) {
    const ServerIdentity identity = ReadServerIdentity(instance);
    ServerReply reply = Rows("ProductVersion", identity.productVersion);
    reply.rows.columns.push_back("InstanceName");
    reply.rows.rows.front().push_back(identity.instanceName.empty()
                                          ? std::nullopt
                                          : std::optional<std::string>(identity.instanceName));
    return reply;
  }
  if (text == kDefaultDataPathQuery) {
    return Rows("InstanceDefaultDataPath", DefaultDataPath(instance));
  }
  if (text == kSysfilesQuery) return Rows("filename", MasterFile(instance));
  if (text == kMasterFilesQuery) {
    if (PlaysSqlServer2000(instance)) {
      throw errors::InvalidObjectName("sys.master_files");
    }
    return Rows("physical_name", MasterFile(instance));
  }
  if (text == kSysaltfilesQuery) {
    if (!PlaysSqlServer2000(instance)) throw errors::InvalidObjectName("master..sysaltfiles");
    return FilesOfEveryDatabase(instance, "filename");
  }
  if (text == kAllMasterFilesQuery) {
    if (PlaysSqlServer2000(instance)) throw errors::InvalidObjectName("sys.master_files");
    return FilesOfEveryDatabase(instance, "physical_name");
  }
  return std::nullopt;
}

bool PlaysSqlServer2000(const std::filesystem::path& instance) {
  return ReadServerIdentity(instance).MajorVersion() == 8;
}

}  // namespace platform::local
