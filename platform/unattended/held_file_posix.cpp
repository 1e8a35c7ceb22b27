// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/unattended/held_file.h"

namespace platform::unattended {
namespace {

constexpr auto kRetryEvery = std::chrono::milliseconds(100);

[[noreturn]] void Fail(const std::string& what, const std::string& path, int error) {
  throw platform::SystemError("Não foi possível " + what + " \"" + path +
                              "\": " + std::strerror(error));
}

class FlockedFile final : public platform::HeldFile {
 public:
  FlockedFile(int descriptor, std::string path) : descriptor_(descriptor), path_(std::move(path)) {}
  ~FlockedFile() override { ::close(descriptor_); }
  FlockedFile(const FlockedFile&) = delete;
  FlockedFile& operator=(const FlockedFile&) = delete;

  std::string Text() override {
    std::string text;
    char buffer[8192];
    for (off_t at = 0;;) {
      const ssize_t read = ::pread(descriptor_, buffer, sizeof buffer, at);
      if (read < 0 && errno == EINTR) continue;
      if (read < 0) Fail("ler", path_, errno);
      if (read == 0) return text;
      text.append(buffer, static_cast<std::size_t>(read));
      at += read;
    }
  }

  // O_APPEND: each write lands at the end; synced, so a power cut keeps what was said.
  void Append(const std::string& line) override {
    const std::string text = line + "\n";
    for (std::size_t done = 0; done < text.size();) {
      const ssize_t written = ::write(descriptor_, text.data() + done, text.size() - done);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) Fail("gravar em", path_, written < 0 ? errno : ENOSPC);
      done += static_cast<std::size_t>(written);
    }
    if (::fdatasync(descriptor_) != 0) Fail("gravar em", path_, errno);
  }

 private:
  int descriptor_;
  std::string path_;
};

}  // namespace

std::unique_ptr<platform::HeldFile> HoldFile(const std::string& path,
                                             std::int64_t waitMilliseconds) {
  const int descriptor =
      ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (descriptor < 0) Fail("abrir", path, errno);
  auto file = std::make_unique<FlockedFile>(descriptor, path);
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) Fail("abrir", path, errno);
  if (!S_ISREG(status.st_mode)) Fail("abrir", path, EINVAL);
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
  while (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) Fail("travar", path, errno);
    if (std::chrono::steady_clock::now() >= deadline) return nullptr;
    std::this_thread::sleep_for(kRetryEvery);
  }
  return file;
}

}  // namespace platform::unattended
