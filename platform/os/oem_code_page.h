// SPDX-License-Identifier: MIT
#pragma once

namespace platform::os {

// The variable that names the console code page where there is no Windows console.
inline constexpr const char* kOemCodePageVariable = "UTILBD_OEM_CODEPAGE";

// The console (OEM) code page, in which the command interpreter reads batch files: GetOEMCP()
// on Windows; elsewhere the number in UTILBD_OEM_CODEPAGE, or 850 (a Brazilian Windows). Raises
// SystemError when the variable holds no number.
int OemCodePage();

}  // namespace platform::os
