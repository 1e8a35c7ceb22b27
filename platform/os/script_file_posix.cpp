// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <system_error>

#include "platform/os/script_file.h"
#include "platform/system.h"

namespace platform::os {
namespace {

constexpr int kNameAttempts = 16;

[[noreturn]] void ThrowWriteError(const std::string& path, int error) {
  throw SystemError("Não foi possível gravar o arquivo \"" + path +
                    "\": " + std::generic_category().message(error));
}

// Only a link, a file or nothing may stand where the script goes.
void CheckWhatStandsAt(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    if (errno == ENOENT) return;
    ThrowWriteError(path, errno);
  }
  if (S_ISLNK(status.st_mode) || S_ISREG(status.st_mode)) return;
  throw SystemError("Não foi possível gravar o arquivo \"" + path +
                    "\": há ali algo que não é um arquivo comum.");
}

std::string NameBeside(const std::string& path) {
  static std::random_device source;
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, ".%08x.novo", static_cast<unsigned>(source()));
  return path + suffix;
}

// A new file beside the path, created here and now: O_EXCL fails on anything that exists,
// O_NOFOLLOW on a link.
int CreateBeside(const std::string& path, std::string& created) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    created = NameBeside(path);
    const int file =
        ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (file >= 0) return file;
    if (errno != EEXIST) ThrowWriteError(path, errno);
  }
  ThrowWriteError(path, EEXIST);
}

// Every byte, then the close, where a full disk may show.
int WriteAll(int file, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(file, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      const int error = written < 0 ? errno : ENOSPC;
      ::close(file);
      return error;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return ::close(file) == 0 ? 0 : errno;
}

}  // namespace

void WriteScriptFile(const std::string& path, std::string_view bytes) {
  CheckWhatStandsAt(path);
  std::string created;
  const int file = CreateBeside(path, created);
  int error = WriteAll(file, bytes);
  // rename replaces a link itself, never its target.
  if (error == 0 && ::rename(created.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(created.c_str());
    ThrowWriteError(path, error);
  }
}

}  // namespace platform::os
