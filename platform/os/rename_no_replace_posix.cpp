// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

#include "platform/os/rename_no_replace.h"
#include "platform/system.h"

namespace platform::os {
namespace {

// Renames without ever replacing the target: on Linux by an exclusive rename, with the hard link
// as the second way, and elsewhere by the hard link at once. In both ways the system call itself
// refuses an existing target, so no separate check can be overtaken by another process.
[[noreturn]] void ThrowRenameError(const std::string& from, const std::string& to, int error) {
  throw SystemError("Não foi possível renomear \"" + from + "\" para \"" + to +
                    "\": " + std::generic_category().message(error));
}

#ifdef __linux__
// These codes can mean that the flag is not supported; others, such as EEXIST, are final.
bool ExclusiveRenameRefused(int error) {
  return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}
#endif

}  // namespace

void RenameByHardLink(const std::string& from, const std::string& to) {
  if (::link(from.c_str(), to.c_str()) != 0) ThrowRenameError(from, to, errno);
  if (::unlink(from.c_str()) != 0) {
    // Saved first, because the unlink that takes back the new name may change errno.
    const int error = errno;
    ::unlink(to.c_str());
    ThrowRenameError(from, to, error);
  }
}

void RenameNoReplace(const std::string& from, const std::string& to) {
#ifdef __linux__
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
  const int error = errno;
  if (!ExclusiveRenameRefused(error)) ThrowRenameError(from, to, error);
#endif
  RenameByHardLink(from, to);
}

}  // namespace platform::os
