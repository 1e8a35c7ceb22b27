// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace testing_support {

// A database file as the ODBC driver opens it. Under Wine the driver manager and the SQLite
// driver are the host's, which take the file's Unix name.
inline std::string DriverPath(const QString& file) {
#ifdef _WIN32
  using UnixName = char* (*)(const wchar_t*);
  const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
  if (unixName != nullptr) {
    char* name = unixName(file.toStdWString().c_str());
    const std::string result = name ? name : "";
    ::HeapFree(::GetProcessHeap(), 0, name);
    return result;
  }
#endif
  return file.toStdString();
}

}  // namespace testing_support
