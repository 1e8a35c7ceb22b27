// SPDX-License-Identifier: MIT
#include "platform/local/storage/database_payload.h"

#include "platform/local/storage/catalogue.h"
#include "platform/local/storage/database_files.h"
#include "platform/local/storage/server_error.h"
#include "platform/os/utf8_path.h"

namespace platform::local {

namespace {

// Finds a database's data file through the catalogue and reads or writes the whole file as plain
// text, with no conversion. The catalogue and its read transaction end when the path is returned,
// so neither is held during the file work.
std::filesystem::path DataFileOf(const std::filesystem::path& instance,
                                 const std::string& database) {
  // Opening the catalogue creates the instance if there is none, so even a read can do so.
  Catalogue catalogue(instance);
  SqliteTransaction transaction(catalogue.Sql(), SqliteTransaction::Kind::kRead);
  const auto record = catalogue.FindDatabase(database);
  if (!record) throw errors::NoSuchDatabase(database);
  return platform::os::Utf8Path(record->dataPath);
}

}  // namespace

void WriteDatabasePayload(const std::filesystem::path& instance, const std::string& database,
                          const std::string& text) {
  // Replaces the file's entire contents; empty text leaves an empty file.
  WriteFileBytes(DataFileOf(instance, database), Bytes(text.begin(), text.end()));
}

std::string ReadDatabasePayload(const std::filesystem::path& instance,
                                const std::string& database) {
  const Bytes bytes = ReadFileBytes(DataFileOf(instance, database));
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace platform::local
