// SPDX-License-Identifier: MIT
#include <windows.h>

// Needs the types of windows.h.
#include <shellapi.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/os/native.h"
#include "platform/os/oem_code_page.h"
#include "platform/os/windows_text.h"

namespace platform::os::native {
namespace {

using windows_text::Narrow;
using windows_text::Wide;

// The string stored in an open key; nullopt when missing or not a string.
std::optional<std::wstring> StringValue(HKEY key, const wchar_t* name) {
  DWORD type = 0;
  DWORD size = 0;
  if (::RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
  std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
  if (::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                         &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return std::wstring(buffer.data());
}

// Sets the variables in this process for a child to inherit, and puts back the old values.
class InheritedVariables {
 public:
  explicit InheritedVariables(const Environment& environment) {
    for (const auto& [name, value] : environment) {
      const std::wstring wideName = Wide(name);
      saved_.push_back({wideName, CurrentValue(wideName)});
      ::SetEnvironmentVariableW(wideName.c_str(), Wide(value).c_str());
    }
  }
  ~InheritedVariables() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      ::SetEnvironmentVariableW(it->name.c_str(), it->value ? it->value->c_str() : nullptr);
    }
  }
  InheritedVariables(const InheritedVariables&) = delete;
  InheritedVariables& operator=(const InheritedVariables&) = delete;

 private:
  struct Saved {
    std::wstring name;
    std::optional<std::wstring> value;
  };

  static std::optional<std::wstring> CurrentValue(const std::wstring& name) {
    const DWORD size = ::GetEnvironmentVariableW(name.c_str(), nullptr, 0);
    if (size == 0) return std::nullopt;
    std::vector<wchar_t> buffer(size, L'\0');
    ::GetEnvironmentVariableW(name.c_str(), buffer.data(), size);
    return std::wstring(buffer.data());
  }

  std::vector<Saved> saved_;
};

}  // namespace

std::string ComputerName() {
  wchar_t name[261] = {};
  DWORD size = 260;
  if (!::GetComputerNameW(name, &size)) return {};
  return Narrow(name);
}

// Read-only access (KEY_READ), which every user has; the 32-bit view holds the folder where the
// 32-bit server and its client tools are installed.
std::string ProgramFilesDir(const std::string&) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION", 0,
                      KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS) {
    return {};
  }
  const std::optional<std::wstring> value = StringValue(key, L"ProgramFilesDir");
  ::RegCloseKey(key);
  return value ? Narrow(*value) : std::string();
}

std::string ExecutablePath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) return Narrow({buffer.data(), length});
    buffer.resize(buffer.size() * 2);
  }
}

// SEE_MASK_NOASYNC: the launch is complete, not the script, when the call returns, so the
// variables can be removed and the program may end.
void LaunchScript(const std::string&, const std::string& scriptPath, const Environment& environment,
                  const std::string& workingFolder) {
  const InheritedVariables variables(environment);
  const std::wstring file = Wide(scriptPath);
  const std::wstring folder = Wide(workingFolder);
  SHELLEXECUTEINFOW info = {};
  info.cbSize = sizeof(info);
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = file.c_str();
  info.lpDirectory = folder.empty() ? nullptr : folder.c_str();
  info.nShow = SW_SHOWNORMAL;
  ::ShellExecuteExW(&info);
}

}  // namespace platform::os::native

namespace platform::os {

int OemCodePage() {
  return static_cast<int>(::GetOEMCP());
}

}  // namespace platform::os
