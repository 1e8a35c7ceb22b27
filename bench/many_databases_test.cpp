// SPDX-License-Identifier: MIT
#include "bench/many_databases.h"

#include <gtest/gtest.h>

#include <map>

#include "bench/child_process.h"
#include "platform/local/engine/local_server.h"
#include "platform/local/storage/catalogue.h"
#include "platform/local/storage/server_error.h"

namespace {

// Every file of the instance but the catalogue, by its path inside it, with its size.
std::map<std::string, std::uintmax_t> FilesOf(const std::filesystem::path& instance) {
  std::map<std::string, std::uintmax_t> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(instance)) {
    const std::string path = entry.path().lexically_relative(instance).generic_string();
    // The prefix also covers SQLite's side files, such as "catalogue.sqlite-wal", whose presence
    // and size depend on how the catalogue was last used. RowsOf compares its contents instead.
    if (path.starts_with("catalogue.sqlite")) continue;
    // Folders are recorded with size 0, so an empty folder missing from one side still shows as a
    // difference.
    files[path] = entry.is_regular_file() ? entry.file_size() : 0;
  }
  return files;
}

// The catalogue's rows with the instance's own folder taken out of the paths.
std::vector<std::string> RowsOf(const std::filesystem::path& instance) {
  platform::local::Catalogue catalogue(instance);
  // One read transaction makes the databases, users and role members come from the same state of
  // the catalogue.
  platform::local::SqliteTransaction look(catalogue.Sql(),
                                          platform::local::SqliteTransaction::Kind::kRead);
  std::vector<std::string> rows;
  const std::string root = instance.string();
  // The first root.size() characters are replaced without a check, so the path must start with the
  // instance folder: with root "/tmp/b/built", "/tmp/b/built/x" becomes "~/x". Without this the
  // two instances could never compare equal.
  const auto relative = [&](std::string path) { return path.replace(0, root.size(), "~"); };
  for (const auto& database : catalogue.Databases()) {
    rows.push_back(database.name + "|" + std::to_string(database.system) + "|" +
                   database.dataLogicalName + "|" + relative(database.dataPath) + "|" +
                   database.logLogicalName + "|" + relative(database.logPath));
    for (const auto& user : catalogue.Users(database.name)) {
      rows.push_back(database.name + " user " + user.name);
    }
    for (const auto& member : catalogue.RoleMembers(database.name)) {
      rows.push_back(database.name + " role " + member.role + " " + member.member);
    }
  }
  // SQLite keeps user_version in the database file's header, outside the tables, so it is read
  // separately to compare the layout number too.
  auto layout = catalogue.Sql().Prepare("PRAGMA user_version");
  layout.Step();
  rows.push_back("layout " + std::to_string(layout.Integer(0)));
  return rows;
}

// The builder's instance is the one real CREATEs of the same names leave.
TEST(ManyDatabasesTest, TheBuilderLeavesWhatCreateDatabaseLeaves) {
  const bench::ScratchFolder folder;
  const std::filesystem::path built = folder.Path() + "/built";
  const std::filesystem::path created = folder.Path() + "/created";
  // "PEDIDOS" repeats "Pedidos" in another letter case, which puts the skipping of duplicates to
  // the test.
  const std::vector<std::string> names = {"Pedidos", "Caixa_2024", "PEDIDOS", "a1", "Zeta"};
  const auto listed = bench::MakeInstanceWith(built, names);
  {
    // The inner scope destroys the server before the created instance is examined.
    platform::local::LocalServer server(created);
    for (const std::string& name : names) {
      try {
        server.Run("CREATE DATABASE " + name, {}, "master");
      } catch (const platform::local::ServerError& error) {
        // The repeated name may be refused with 1801; another error number fails the test and
        // names the database.
        EXPECT_EQ(error.Number(), 1801) << name;
      }
    }
  }
  // The five names give four databases, and ESTOQUE and VENDAS are in a new instance without being
  // asked for, which makes six.
  EXPECT_EQ(listed,
            (std::vector<std::string>{"A1", "CAIXA_2024", "ESTOQUE", "PEDIDOS", "VENDAS", "ZETA"}));
  EXPECT_EQ(FilesOf(built), FilesOf(created));
  // Rows are compared in catalogue order, so a difference in order fails as well as one in
  // content.
  EXPECT_EQ(RowsOf(built), RowsOf(created));
}

}  // namespace
