// SPDX-License-Identifier: MIT
#include "platform/local/storage/database_files.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/local/storage/instance.h"
#include "platform/local/storage/server_error.h"
#include "platform/local/storage/staged_files.h"
#include "platform/os/utf8_path.h"

namespace platform::local {

namespace {

// Chooses the names and paths for a new database and reads or writes whole files in binary.
// Planning touches no file: it refuses names with a path separator or a character Windows forbids,
// on every platform, and otherwise returns a record for the caller to store.
constexpr std::string_view kForbiddenInFileNames = "/\\:*?\"<>|";

// Takes the reason from errno, so call it straight after the failed stream operation, before
// another call can change it.
std::filesystem::filesystem_error FileError(const std::string& what,
                                            const std::filesystem::path& file) {
  return {what, file, std::error_code(errno, std::generic_category())};
}

}  // namespace

DatabaseRecord PlanDatabaseFiles(const std::filesystem::path& instance, const std::string& name) {
  const std::filesystem::path folder = DataFolder(instance);
  // A name that reads as a temporary would be removed as one.
  if (name.find_first_of(kForbiddenInFileNames) != std::string::npos ||
      IsStagedName(platform::os::Utf8Path(name + ".mdf"))) {
    throw errors::BadPhysicalName(
        platform::os::Utf8String(folder / platform::os::Utf8Path(name + ".mdf")));
  }
  return {
      name,           false,
      name + "_Data", platform::os::Utf8String(folder / platform::os::Utf8Path(name + ".mdf")),
      name + "_Log",  platform::os::Utf8String(folder / platform::os::Utf8Path(name + "_log.LDF"))};
}

Bytes ReadFileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw FileError("cannot open", file);
  // The extra parentheses keep this from being parsed as a function declaration. An empty file
  // gives empty bytes.
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw FileError("cannot read", file);
  return bytes;
}

void WriteFileBytes(const std::filesystem::path& file, const Bytes& bytes) {
  // An existing file is emptied on opening, so its old contents are gone before the first new byte
  // is written.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) throw FileError("cannot create", file);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closing before the check flushes the buffer, so a disk that fills up at the last moment is
  // still reported; the destructor would hide it.
  out.close();
  if (!out) throw FileError("cannot write", file);
}

}  // namespace platform::local
