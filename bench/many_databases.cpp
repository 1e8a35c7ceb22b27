// SPDX-License-Identifier: MIT
#include "bench/many_databases.h"

#include <fstream>
#include <stdexcept>

#include "common/text.h"
#include "platform/local/storage/catalogue.h"
#include "platform/local/storage/database_files.h"

namespace bench {

std::vector<std::string> MakeInstanceWith(const std::filesystem::path& instance,
                                          const std::vector<std::string>& names) {
  platform::local::Catalogue catalogue(instance);
  platform::local::SqliteTransaction transaction(catalogue.Sql(),
                                                 platform::local::SqliteTransaction::Kind::kWrite);
  for (const std::string& name : names) {
    if (!catalogue.FindDatabase(name)) {
      catalogue.InsertDatabase(platform::local::PlanDatabaseFiles(instance, name));
    }
  }
  transaction.Commit();
  std::vector<std::string> listed;
  for (const auto& database : catalogue.Databases()) {
    if (!database.system) listed.push_back(common::UpperCase(database.name));
  }
  return listed;
}

void WriteLines(const std::filesystem::path& file, const std::vector<std::string>& lines) {
  std::ofstream out(file, std::ios::binary);
  for (const std::string& line : lines) out << line << '\n';
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace bench
