// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/local/server/private_file.h"
#include "platform/local/server/tls_session.h"
#include "platform/os/utf8_path.h"

namespace platform::local::tls {

void WritePrivateFile(const std::filesystem::path& path, const std::string& text) {
  const std::filesystem::path beside = path.string() + ".new";
  const int file = ::open(beside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (file < 0) throw TlsError("não foi possível criar " + platform::os::Utf8String(beside));
  ::fchmod(file, 0600);
  const bool written = ::write(file, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  const bool kept = ::fsync(file) == 0;
  ::close(file);
  if (!written || !kept) {
    throw TlsError("não foi possível escrever " + platform::os::Utf8String(beside));
  }
  std::filesystem::rename(beside, path);
}

}  // namespace platform::local::tls
