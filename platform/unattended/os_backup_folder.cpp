// SPDX-License-Identifier: MIT
#include "platform/unattended/os_backup_folder.h"

#include <filesystem>
#include <system_error>

#include "platform/os/utf8_path.h"
#include "platform/unattended/held_file.h"

namespace platform::unattended {
namespace {

using platform::os::Utf8Path;
using platform::os::Utf8String;

// Works on backup folders and files through std::filesystem, with UTF-8 text on the outside and
// native paths inside. The calls take an error_code, and the failures that matter go through Fail,
// which turns them into a SystemError naming the action and the path.
[[noreturn]] void Fail(const std::string& what, const std::string& path,
                       const std::error_code& error) {
  throw platform::SystemError("Não foi possível " + what + " \"" + path + "\": " + error.message());
}

}  // namespace

std::string OsBackupFolder::AbsolutePath(const std::string& folder) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(Utf8Path(folder), error);
  if (error) Fail("encontrar a pasta", folder, error);
  // Purely textual: "/a/x/../b" becomes "/a/b" without looking at the disk.
  absolute = absolute.lexically_normal();
  // "/copias/" and "C:\copias\" name the folder; a root keeps its separator.
  if (!absolute.has_filename() && absolute.has_relative_path()) absolute = absolute.parent_path();
  return Utf8String(absolute.make_preferred());
}

std::vector<std::string> OsBackupFolder::FileNames(const std::string& folder) {
  std::error_code error;
  std::vector<std::string> names;
  std::filesystem::directory_iterator entries(Utf8Path(folder), error);
  if (error) Fail("listar a pasta", folder, error);
  for (const std::filesystem::directory_entry& entry : entries) {
    // The entry itself: a link to a file is no file of the folder's.
    std::error_code typeError;
    if (std::filesystem::is_regular_file(entry.symlink_status(typeError))) {
      names.push_back(Utf8String(entry.path().filename()));
    }
  }
  return names;
}

bool OsBackupFolder::Exists(const std::string& path) {
  std::error_code error;
  // symlink_status does not follow links, so a link whose target is gone still occupies its name.
  return std::filesystem::exists(std::filesystem::symlink_status(Utf8Path(path), error));
}

std::uint64_t OsBackupFolder::FileSize(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(Utf8Path(path), error);
  if (error) Fail("ler o tamanho de", path, error);
  return size;
}

void OsBackupFolder::Remove(const std::string& path) {
  std::error_code error;
  // remove returns false without an error for a file that is already gone, so that is no failure.
  if (!std::filesystem::remove(Utf8Path(path), error) && error) Fail("apagar", path, error);
}

std::unique_ptr<platform::HeldFile> OsBackupFolder::Hold(const std::string& path,
                                                         std::int64_t waitMilliseconds) {
  return HoldFile(path, waitMilliseconds);
}

}  // namespace platform::unattended
