// SPDX-License-Identifier: MIT
#include "platform/local/storage/instance_seed.h"

#include <array>
#include <cstdlib>

#include "platform/local/storage/catalogue.h"
#include "platform/local/storage/database_files.h"
#include "platform/local/storage/instance.h"
#include "platform/local/storage/password_hash.h"
#include "platform/local/storage/staged_files.h"
#include "platform/os/utf8_path.h"

namespace platform::local {

namespace {

// Gives a new instance its first contents from two fixed tables. Each system database row is
// joined to the instance's data folder, while a sample name gets its paths from PlanDatabaseFiles;
// both end as a DatabaseRecord passed to AddDatabase, which stages the two files and then inserts
// the row. The login goes in last, with a fresh SID and a hashed password.
struct SystemDatabase {
  const char* name;
  const char* dataLogicalName;
  const char* dataFile;
  const char* logLogicalName;
  const char* logFile;
};

constexpr std::array<SystemDatabase, 4> kSystemDatabases = {{
    {"master", "master", "master.mdf", "mastlog", "mastlog.ldf"},
    {"model", "modeldev", "model.mdf", "modellog", "modellog.ldf"},
    {"msdb", "MSDBData", "msdbdata.mdf", "MSDBLog", "msdblog.ldf"},
    {"tempdb", "tempdev", "tempdb.mdf", "templog", "templog.ldf"},
}};

// Mixed letter case, so that a first start shows how the list is upper-cased and sorted.
constexpr std::array<const char*, 2> kSampleDatabases = {"Vendas", "estoque"};

// The record holds its paths as UTF-8 text, so they are turned back into filesystem paths for
// staging. Both files are staged before the row is inserted, so a throw while staging leaves no
// row for that database.
void AddDatabase(Catalogue& catalogue, StagedFiles& staged, const DatabaseRecord& database) {
  staged.Stage(platform::os::Utf8Path(database.dataPath));
  staged.Stage(platform::os::Utf8Path(database.logPath));
  catalogue.InsertDatabase(database);
}

std::string SaPasswordHash() {
  const char* password = std::getenv("UTILBD_SA_PASSWORD");
  return HashPassword(password == nullptr ? "" : password);
}

}  // namespace

void SeedInstance(Catalogue& catalogue, const std::filesystem::path& instance,
                  StagedFiles& staged) {
  // The folder is worked out once, so the four system databases share one location.
  const std::filesystem::path folder = DataFolder(instance);
  for (const SystemDatabase& system : kSystemDatabases) {
    AddDatabase(catalogue, staged,
                {system.name, true, system.dataLogicalName,
                 platform::os::Utf8String(folder / system.dataFile), system.logLogicalName,
                 platform::os::Utf8String(folder / system.logFile)});
  }
  for (const char* name : kSampleDatabases)
    AddDatabase(catalogue, staged, PlanDatabaseFiles(instance, name));
  catalogue.InsertLogin({"sa", NewSid(), SaPasswordHash(), "master", "us_english"});
}

}  // namespace platform::local
