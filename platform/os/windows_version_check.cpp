// SPDX-License-Identifier: MIT
// Part of every Windows executable (utilbd_windows_resources adds it): on a Windows older than
// 7 SP1 that still loads the program, it says which Windows the program needs, on standard
// error when that leads somewhere (a console, a pipe, a file) or else in a message box, and ends
// the process with status 1 before anything else runs.
#include <windows.h>

#include <string_view>

namespace {

constexpr std::wstring_view kNeeded =
    L"O utilbd precisa do Windows 7 Service Pack 1 ou posterior (7 SP1, 8, 8.1, 10 ou 11).";

bool RunsOnWindows7Sp1OrLater() {
  OSVERSIONINFOEXW wanted{};
  wanted.dwOSVersionInfoSize = sizeof(wanted);
  wanted.dwMajorVersion = 6;
  wanted.dwMinorVersion = 1;
  wanted.wServicePackMajor = 1;
  ULONGLONG condition = 0;
  condition = VerSetConditionMask(condition, VER_MAJORVERSION, VER_GREATER_EQUAL);
  condition = VerSetConditionMask(condition, VER_MINORVERSION, VER_GREATER_EQUAL);
  condition = VerSetConditionMask(condition, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
  return VerifyVersionInfoW(&wanted, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR,
                            condition) != FALSE;
}

// The text is ASCII, the same in every code page, so a pipe or a file gets it byte for byte.
void SayWhatIsNeeded() {
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE) {
    MessageBoxW(nullptr, kNeeded.data(), L"utilbd", MB_OK | MB_ICONERROR);
    return;
  }
  DWORD written = 0;
  if (GetFileType(error) == FILE_TYPE_CHAR &&
      WriteConsoleW(error, kNeeded.data(), static_cast<DWORD>(kNeeded.size()), &written, nullptr)) {
    WriteConsoleW(error, L"\r\n", 2, &written, nullptr);
    return;
  }
  char line[kNeeded.size() + 2];
  for (std::size_t at = 0; at < kNeeded.size(); ++at) line[at] = static_cast<char>(kNeeded[at]);
  line[kNeeded.size()] = '\r';
  line[kNeeded.size() + 1] = '\n';
  WriteFile(error, line, sizeof(line), &written, nullptr);
}

[[gnu::constructor]] void EndUnlessWindows7Sp1OrLater() {
  if (RunsOnWindows7Sp1OrLater()) return;
  SayWhatIsNeeded();
  ExitProcess(1);
}

}  // namespace
