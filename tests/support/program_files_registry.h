// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

// The 32-bit registry view's ProgramFilesDir, which the program reads for the folder of the
// 32-bit server: a test sets it, or removes it as a damaged registry (or Wine) has it, and the
// earlier state comes back at the end.
namespace test {

class ScopedProgramFilesDir {
 public:
  explicit ScopedProgramFilesDir(const std::optional<std::wstring>& value) : saved_(Read()) {
    Write(value);
  }
  ~ScopedProgramFilesDir() { Write(saved_); }
  ScopedProgramFilesDir(const ScopedProgramFilesDir&) = delete;
  ScopedProgramFilesDir& operator=(const ScopedProgramFilesDir&) = delete;

 private:
  static constexpr const wchar_t* kKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
  static constexpr const wchar_t* kName = L"ProgramFilesDir";

  static HKEY Open() {
    HKEY key = nullptr;
    ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0,
                      KEY_READ | KEY_WRITE | KEY_WOW64_32KEY, nullptr, &key, nullptr);
    return key;
  }

  static std::optional<std::wstring> Read() {
    const HKEY key = Open();
    DWORD size = 0;
    DWORD type = 0;
    std::optional<std::wstring> value;
    if (::RegQueryValueExW(key, kName, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
      std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
      ::RegQueryValueExW(key, kName, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size);
      value = std::wstring(buffer.data());
    }
    ::RegCloseKey(key);
    return value;
  }

  static void Write(const std::optional<std::wstring>& value) {
    const HKEY key = Open();
    if (value) {
      ::RegSetValueExW(key, kName, 0, REG_SZ, reinterpret_cast<const BYTE*>(value->c_str()),
                       static_cast<DWORD>((value->size() + 1) * sizeof(wchar_t)));
    } else {
      ::RegDeleteValueW(key, kName);
    }
    ::RegCloseKey(key);
  }

  std::optional<std::wstring> saved_;
};

}  // namespace test
