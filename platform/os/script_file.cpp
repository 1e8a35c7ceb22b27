// SPDX-License-Identifier: MIT
#include "platform/os/script_file.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "platform/system.h"

#ifdef _WIN32
#include <QString>
#endif

namespace platform::os {
namespace {

// Writes bytes to a path through C stdio, emptying a file that already stands there, and turns a
// failed open, write or close into a SystemError. Binary mode matters on Windows, where text mode
// would write each line feed as two bytes.
std::FILE* OpenForWriting(const std::string& path) {
#ifdef _WIN32
  std::FILE* file = nullptr;
  const std::wstring widePath = QString::fromStdString(path).toStdWString();
  return ::_wfopen_s(&file, widePath.c_str(), L"wb") == 0 ? file : nullptr;
#else
  return std::fopen(path.c_str(), "wb");
#endif
}

[[noreturn]] void ThrowWriteError(const std::string& path, int error) {
  throw SystemError("Não foi possível gravar o arquivo \"" + path +
                    "\": " + std::generic_category().message(error));
}

}  // namespace

void WriteFileBytes(const std::string& path, std::string_view bytes) {
  std::FILE* file = OpenForWriting(path);
  if (file == nullptr) ThrowWriteError(path, errno);
  // An empty view writes 0 of 0 bytes, which counts as success and leaves an empty file.
  const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), file);
  // Kept before fclose, which may change errno.
  const int writeError = errno;
  if (written != bytes.size()) {
    std::fclose(file);
    ThrowWriteError(path, writeError);
  }
  // Buffered bytes reach the disk only here, so a full disk shows at the close.
  if (std::fclose(file) != 0) ThrowWriteError(path, errno);
}

}  // namespace platform::os
