// SPDX-License-Identifier: MIT
#include "catalogue/server_files.h"

#include "catalogue/query.h"
#include "catalogue/server_value.h"
#include "common/text.h"
#include "common/utf8.h"

namespace catalogue {
namespace {

bool IsWindowsForm(std::string_view path) {
  const bool drive = path.size() >= 2 && path[1] == ':' &&
                     ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  return drive || path.starts_with("\\\\");
}

// Both forms take either separator (a server on Linux maps "\\" to "/").
std::string OneSeparator(std::string_view path) {
  return common::ReplaceAll(path, "\\", "/");
}

}  // namespace

std::vector<DatabaseFile> ReadFilesInUse(platform::Connection& connection,
                                         const ServerFacts& server) {
  const bool is2000 = server.majorVersion == 8;
  Query query(connection, std::string(is2000 ? kFilesInUseQuery2000 : kFilesInUseQuery));
  query.Open();
  const std::size_t name = query.FieldIndex("DATABASE_NAME");
  const std::size_t path = query.FieldIndex(is2000 ? "FILENAME" : "PHYSICAL_NAME");
  std::vector<DatabaseFile> files;
  for (; !query.Eof(); query.Next()) {
    files.push_back({query.FieldAsText(name), common::Trim(query.FieldAsText(path))});
  }
  return files;
}

bool SameServerFile(std::string_view first, std::string_view second) {
  if (IsWindowsForm(first) || IsWindowsForm(second)) {
    return common::CaseFolded(OneSeparator(first)) == common::CaseFolded(OneSeparator(second));
  }
  return OneSeparator(first) == OneSeparator(second);
}

std::optional<std::string> OtherDatabaseUsing(const std::vector<DatabaseFile>& files,
                                              std::string_view path, std::string_view except) {
  for (const DatabaseFile& file : files) {
    if (common::CaseFolded(file.database) == common::CaseFolded(except)) continue;
    if (SameServerFile(file.path, path)) return file.database;
  }
  return std::nullopt;
}

std::optional<std::string> ReadBackupFolder(platform::Connection& connection,
                                            const ServerFacts& server) {
  if (!server.IsAtLeast2005()) return std::nullopt;
  try {
    const std::optional<std::string> told = SingleValue(connection, kBackupFolderQuery, "Data");
    if (!told) return std::nullopt;
    std::string folder = WithoutFinalSeparator(*told);
    if (folder.empty()) return std::nullopt;
    return folder;
  } catch (const platform::DatabaseError&) {
    // A server that will not read its registry for this login still has its data folder.
    return std::nullopt;
  }
}

}  // namespace catalogue
