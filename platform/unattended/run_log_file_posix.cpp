// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/unattended/run_log_file.h"

namespace platform::unattended {
namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path, int error) {
  throw platform::SystemError("Não foi possível " + what + " \"" + path +
                              "\": " + std::strerror(error));
}

// The descriptor of the file itself, never of what a link points to; a FIFO or a device is refused.
int OpenLog(const std::string& path, int flags) {
  const int file = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (file < 0) return -1;
  struct stat status {};
  if (::fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(file);
    errno = EINVAL;
    return -1;
  }
  return file;
}

}  // namespace

// One write of the whole line, so lines of runs that end together do not mix.
void AppendLogLine(const std::string& path, const std::string& line) {
  const int file = OpenLog(path, O_WRONLY | O_APPEND | O_CREAT);
  if (file < 0) Fail("gravar em", path, errno);
  const std::string text = line + "\n";
  const ssize_t written = ::write(file, text.data(), text.size());
  const int error = errno;
  ::close(file);
  if (written != static_cast<ssize_t>(text.size()))
    Fail("gravar em", path, written < 0 ? error : ENOSPC);
}

std::string LogText(const std::string& path) {
  const int file = OpenLog(path, O_RDONLY);
  if (file < 0 && errno == ENOENT) return {};
  if (file < 0) Fail("ler", path, errno);
  std::string text;
  char buffer[8192];
  for (;;) {
    const ssize_t read = ::read(file, buffer, sizeof buffer);
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) break;
    text.append(buffer, static_cast<std::size_t>(read));
  }
  ::close(file);
  return text;
}

}  // namespace platform::unattended
