// SPDX-License-Identifier: MIT
// Imports two functions Windows 7 lacks (one through an API set) and one it has.
#include <windows.h>

__declspec(dllexport) unsigned long long utilbd_windows_10_imports(HWND window, void* address) {
  LONG expected = 0;
  WaitOnAddress(address, &expected, sizeof(expected), 0);
  return GetDpiForWindow(window) + GetTickCount64();
}
