// SPDX-License-Identifier: MIT
#include "bench/many_databases.h"

#include <fstream>
#include <stdexcept>

#include "common/text.h"
#include "platform/local/storage/catalogue.h"
#include "platform/local/storage/database_files.h"
#include "platform/local/storage/database_lock.h"
#include "platform/local/storage/file_handle.h"
#include "platform/os/utf8_path.h"

namespace bench {

namespace {

// Fills an instance in bulk by writing catalogue rows and files directly instead of running CREATE
// DATABASE. MakeInstanceWith keeps one write transaction open over all names, creating each
// database's files before its row, and reads the list back after the commit. WriteLines can then
// save that list. If a step throws midway, files already created stay in the folder.
void CreateEmpty(const std::string& file) {
  platform::local::FileHandle created(platform::os::Utf8Path(file),
                                      platform::local::FileHandle::Open::kCreateNew);
}

}  // namespace

std::vector<std::string> MakeInstanceWith(const std::filesystem::path& instance,
                                          const std::vector<std::string>& names) {
  platform::local::Catalogue catalogue(instance);
  platform::local::SqliteTransaction transaction(catalogue.Sql(),
                                                 platform::local::SqliteTransaction::Kind::kWrite);
  for (const std::string& name : names) {
    // The lookup sees rows inserted earlier in this transaction, so "PEDIDOS" after "Pedidos" is
    // skipped before its files are touched.
    if (catalogue.FindDatabase(name)) continue;
    const auto database = platform::local::PlanDatabaseFiles(instance, name);
    CreateEmpty(database.dataPath);
    CreateEmpty(database.logPath);
    // Taking the lock leaves the database's lock file behind; the lock itself is released at the
    // end of each pass.
    const platform::local::DatabaseLock lock(instance, name,
                                             platform::local::DatabaseLock::Mode::kExclusive);
    catalogue.InsertDatabase(database);
  }
  transaction.Commit();
  std::vector<std::string> listed;
  // The list comes from the catalogue, not from names, so it also holds user databases the
  // instance already had.
  for (const auto& database : catalogue.Databases()) {
    if (!database.system) listed.push_back(common::UpperCase(database.name));
  }
  return listed;
}

void WriteLines(const std::filesystem::path& file, const std::vector<std::string>& lines) {
  // Binary mode keeps each line end a single '\n' on every platform.
  std::ofstream out(file, std::ios::binary);
  for (const std::string& line : lines) out << line << '\n';
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace bench
