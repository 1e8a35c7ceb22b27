// SPDX-License-Identifier: MIT
#include <windows.h>

#include <chrono>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/os/windows_text.h"
#include "platform/unattended/held_file.h"

namespace platform::unattended {
namespace {

constexpr auto kRetryEvery = std::chrono::milliseconds(100);
// The lock is on one byte far past any text, so that reading the file is never refused.
constexpr DWORD kLockedByteHigh = 0x40000000;

[[noreturn]] void Fail(const std::string& what, const std::string& path, DWORD error) {
  throw platform::SystemError("Não foi possível " + what + " \"" + path +
                              "\": " + std::system_category().message(static_cast<int>(error)));
}

class LockedFile final : public platform::HeldFile {
 public:
  LockedFile(HANDLE handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  ~LockedFile() override { ::CloseHandle(handle_); }
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;

  std::string Text() override {
    LARGE_INTEGER start{};
    if (!::SetFilePointerEx(handle_, start, nullptr, FILE_BEGIN))
      Fail("ler", path_, ::GetLastError());
    std::string text;
    char buffer[8192];
    DWORD read = 0;
    while (::ReadFile(handle_, buffer, sizeof buffer, &read, nullptr) && read > 0) {
      text.append(buffer, read);
    }
    return text;
  }

  void Append(const std::string& line) override {
    const std::string text = line + "\n";
    LARGE_INTEGER end{};
    if (!::SetFilePointerEx(handle_, end, nullptr, FILE_END)) {
      Fail("gravar em", path_, ::GetLastError());
    }
    DWORD written = 0;
    if (!::WriteFile(handle_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written != text.size() || !::FlushFileBuffers(handle_)) {
      Fail("gravar em", path_, ::GetLastError());
    }
  }

 private:
  HANDLE handle_;
  std::string path_;
};

}  // namespace

std::unique_ptr<platform::HeldFile> HoldFile(const std::string& path,
                                             std::int64_t waitMilliseconds) {
  // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, which is then refused.
  const HANDLE handle =
      ::CreateFileW(platform::os::windows_text::Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) Fail("abrir", path, ::GetLastError());
  auto file = std::make_unique<LockedFile>(handle, path);
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(handle, &information)) Fail("abrir", path, ::GetLastError());
  if ((information.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) !=
          0 ||
      ::GetFileType(handle) != FILE_TYPE_DISK) {
    Fail("abrir", path, ERROR_INVALID_FUNCTION);
  }
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
  for (;;) {
    OVERLAPPED at{};
    at.OffsetHigh = kLockedByteHigh;
    if (::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
      return file;
    }
    const DWORD error = ::GetLastError();
    if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) Fail("travar", path, error);
    if (std::chrono::steady_clock::now() >= deadline) return nullptr;
    std::this_thread::sleep_for(kRetryEvery);
  }
}

}  // namespace platform::unattended
