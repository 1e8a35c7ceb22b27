// SPDX-License-Identifier: MIT
#include <windows.h>

#include <cstdio>
#include <random>
#include <system_error>

#include "platform/os/windows_text.h"
#include "platform/unattended/run_log_file.h"
#include "platform/unattended/utf16_le.h"

namespace platform::unattended {
namespace {

using platform::os::windows_text::Wide;

constexpr char kByteOrderMark[] = "\xFF\xFE";

[[noreturn]] void Fail(const std::string& what, const std::string& path, DWORD error) {
  throw platform::SystemError("Não foi possível " + what + " \"" + path +
                              "\": " + std::system_category().message(static_cast<int>(error)));
}

// The file itself, never what a link points to; a folder or a device is refused.
HANDLE OpenLog(const std::string& path, DWORD access) {
  const HANDLE file = ::CreateFileW(Wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return file;
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(file, &information) ||
      (information.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) !=
          0 ||
      ::GetFileType(file) != FILE_TYPE_DISK) {
    ::CloseHandle(file);
    ::SetLastError(ERROR_INVALID_FUNCTION);
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

std::string ReadAll(HANDLE file) {
  std::string bytes;
  char buffer[8192];
  DWORD read = 0;
  while (::ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
    bytes.append(buffer, read);
  return bytes;
}

// A log that starts with its mark, made whole beside its name and renamed into place without
// replacing one another run made meanwhile. An earlier log in UTF-8 is first set aside.
void EnsureMarkedLog(const std::string& path) {
  const HANDLE existing = OpenLog(path, GENERIC_READ);
  if (existing != INVALID_HANDLE_VALUE) {
    char mark[2] = {};
    DWORD read = 0;
    const bool readable = ::ReadFile(existing, mark, sizeof mark, &read, nullptr);
    ::CloseHandle(existing);
    const std::string start(mark, readable ? read : 0);
    if (start.empty() || start == kByteOrderMark) return;
    const std::string aside = path.substr(0, path.size() - 4) + "-utf8.log";
    if (!::MoveFileExW(Wide(path).c_str(), Wide(aside).c_str(), 0)) return;
  } else if (::GetLastError() != ERROR_FILE_NOT_FOUND) {
    return;  // the append says why
  }
  static std::random_device source;
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, ".%08x.novo", static_cast<unsigned>(source()));
  const std::wstring created = Wide(path + suffix);
  const HANDLE file = ::CreateFileW(created.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) Fail("criar", path, ::GetLastError());
  DWORD written = 0;
  const bool whole = ::WriteFile(file, kByteOrderMark, 2, &written, nullptr) && written == 2;
  ::CloseHandle(file);
  if (!whole || !::MoveFileExW(created.c_str(), Wide(path).c_str(), 0))
    ::DeleteFileW(created.c_str());
}

}  // namespace

// One write of the whole line, so lines of runs that end together do not mix.
void AppendLogLine(const std::string& path, const std::string& line) {
  EnsureMarkedLog(path);
  const HANDLE file = OpenLog(path, FILE_APPEND_DATA);
  if (file == INVALID_HANDLE_VALUE) Fail("gravar em", path, ::GetLastError());
  const std::string bytes = Utf16LeBytes(line + "\r\n");
  DWORD written = 0;
  const bool whole =
      ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
      written == bytes.size();
  const DWORD error = ::GetLastError();
  ::CloseHandle(file);
  if (!whole) Fail("gravar em", path, error == 0 ? ERROR_DISK_FULL : error);
}

std::string LogText(const std::string& path) {
  const HANDLE file = OpenLog(path, GENERIC_READ);
  if (file == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_NOT_FOUND) return {};
  if (file == INVALID_HANDLE_VALUE) Fail("ler", path, ::GetLastError());
  const std::string bytes = ReadAll(file);
  ::CloseHandle(file);
  if (!bytes.starts_with(kByteOrderMark)) return bytes;
  return Utf8OfUtf16Le(std::string_view(bytes).substr(2));
}

}  // namespace platform::unattended
