// SPDX-License-Identifier: MIT
#include "e2e_support.h"

#include <fstream>
#include <iterator>

#include "platform/local/storage/catalogue.h"
#include "platform/local/storage/sqlite_database.h"

namespace e2e {

// Moves whole files to and from strings as raw bytes, and rewrites a database's logical names
// directly in the instance's catalogue. Binary mode keeps line endings untouched, which
// byte-for-byte comparisons rely on. A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

void GiveLogicalNames(const std::filesystem::path& instance, const std::string& database,
                      const std::string& dataName, const std::string& logName) {
  platform::local::Catalogue catalogue(instance);
  platform::local::SqliteTransaction transaction(catalogue.Sql(),
                                                 platform::local::SqliteTransaction::Kind::kWrite);
  auto record = catalogue.FindDatabase(database).value();
  record.dataLogicalName = dataName;
  record.logLogicalName = logName;
  // The record is replaced under the same name, its other fields carried over from the copy read
  // above.
  catalogue.DeleteDatabase(database);
  catalogue.InsertDatabase(record);
  transaction.Commit();
}

}  // namespace e2e
