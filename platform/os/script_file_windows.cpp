// SPDX-License-Identifier: MIT
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <system_error>

#include "platform/os/script_file.h"
#include "platform/os/windows_text.h"
#include "platform/system.h"

namespace platform::os {
namespace {

// Replaces a script in three steps: it checks what stands at the path, writes the bytes to a new
// file with a random suffix beside it, and moves that file over the path. WriteAll returns its
// error as a code instead of throwing, so that WriteScriptFile can delete the new file first. This
// constant limits how many names are tried when the random ones are taken.
constexpr int kNameAttempts = 16;

using windows_text::Wide;

[[noreturn]] void ThrowWriteError(const std::string& path, DWORD error) {
  throw SystemError("Não foi possível gravar o arquivo \"" + path +
                    "\": " + std::system_category().message(static_cast<int>(error)));
}

// Only a link, a file or nothing may stand where the script goes.
void CheckWhatStandsAt(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
  // A missing file ends here, but so does any other failed query; the create or the move then
  // reports what is wrong.
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  // Tested before the folder bit, because a link to a folder carries both attributes.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return;
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0) return;
  throw SystemError("Não foi possível gravar o arquivo \"" + path +
                    "\": há ali algo que não é um arquivo comum.");
}

// A new file beside the path: CREATE_NEW fails on anything that exists there, a link included.
HANDLE CreateBeside(const std::string& path, std::wstring& created) {
  static std::random_device source;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    // The suffix takes 14 characters (a dot, 8 hex digits and ".novo") and the terminator, 15 of
    // the 16 bytes.
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08x.novo", static_cast<unsigned>(source()));
    created = Wide(path + suffix);
    const HANDLE file = ::CreateFileW(created.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    const DWORD error = ::GetLastError();
    // Only a taken name is worth another try; a denied access, for one, would just repeat.
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) ThrowWriteError(path, error);
  }
  ThrowWriteError(path, ERROR_FILE_EXISTS);
}

DWORD WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    // WriteFile takes a DWORD length, so the bytes go in pieces of at most 1 MiB: 2.5 MiB takes
    // three full writes.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) {
      const DWORD error = ::GetLastError();
      ::CloseHandle(file);
      // Zero means success to the caller, so a write that stored nothing and gave no reason is
      // reported as a full disk.
      return error == 0 ? ERROR_DISK_FULL : error;
    }
    bytes.remove_prefix(written);
  }
  return ::CloseHandle(file) ? 0 : ::GetLastError();
}

}  // namespace

void WriteScriptFile(const std::string& path, std::string_view bytes) {
  CheckWhatStandsAt(path);
  std::wstring created;
  const HANDLE file = CreateBeside(path, created);
  // WriteAll closes the handle on every way out. The file was opened without sharing, so it could
  // be neither moved nor deleted while open.
  DWORD error = WriteAll(file, bytes);
  // MoveFileExW replaces a link at the target itself, not the file it points to.
  if (error == 0 &&
      !::MoveFileExW(created.c_str(), Wide(path).c_str(), MOVEFILE_REPLACE_EXISTING)) {
    error = ::GetLastError();
  }
  if (error != 0) {
    ::DeleteFileW(created.c_str());
    ThrowWriteError(path, error);
  }
}

}  // namespace platform::os
