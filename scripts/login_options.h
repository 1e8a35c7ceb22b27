// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace scripts {

// The client's login options written in place of "PARAMETRO_LOGIN".
inline constexpr std::string_view kWindowsLogin = "-E";
// The SA password never stands on the line: the client reads it from OSQLPASSWORD.
inline constexpr std::string_view kSaLogin = "-USA";
// The SA form for an SA password stored as explicitly empty: a bare -P, and no variable.
inline constexpr std::string_view kSaLoginWithoutPassword = "-USA -P";

// The variable through which OSQL gets the SA password (SQLCMD has its own: script_client.h).
inline constexpr std::string_view kSaPasswordVariable = "OSQLPASSWORD";
// Set by the program in the SA form, where the SA password itself may be empty: a script that
// lacks it was not started by the program.
inline constexpr std::string_view kSaPasswordGivenVariable = "UTILBD_SA_PASSWORD_GIVEN";
// The variable through which the launched script gets the application login's password.
inline constexpr std::string_view kAppLoginPasswordVariable = "UTILBD_LOGIN_PASSWORD";

}  // namespace scripts
