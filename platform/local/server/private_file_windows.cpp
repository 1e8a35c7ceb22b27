// SPDX-License-Identifier: MIT
#include <windows.h>

#include "platform/local/server/private_file.h"
#include "platform/local/server/tls_session.h"
#include "platform/os/utf8_path.h"

namespace platform::local::tls {

void WritePrivateFile(const std::filesystem::path& path, const std::string& text) {
  const std::filesystem::path beside = path.native() + L".new";
  // No security descriptor of its own: the file takes the instance folder's, which is the user's.
  const HANDLE file = ::CreateFileW(beside.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    throw TlsError("não foi possível criar " + platform::os::Utf8String(beside));
  }
  DWORD written = 0;
  const bool whole =
      ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
      written == text.size();
  const bool kept = ::FlushFileBuffers(file) != 0;
  ::CloseHandle(file);
  if (!whole || !kept ||
      !::MoveFileExW(beside.c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ::DeleteFileW(beside.c_str());
    throw TlsError("não foi possível escrever " + platform::os::Utf8String(path));
  }
}

}  // namespace platform::local::tls
