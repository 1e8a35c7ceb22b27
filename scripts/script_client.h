// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

#include "platform/settings.h"
#include "platform/system.h"

namespace scripts {

// The server's command-line client that runs the script's lines, and the variable it reads a
// server login's password from when -P is absent.
struct ScriptClient {
  std::string_view command;
  std::string_view passwordVariable;
};

inline constexpr ScriptClient kOsqlClient{"OSQL", "OSQLPASSWORD"};
// Later servers ship SQLCMD alone; it takes the same -E, -U, -d and -Q.
inline constexpr ScriptClient kSqlcmdClient{"SQLCMD", "SQLCMDPASSWORD"};

// The client the settings ask for ("osql", "sqlcmd"; "auto": OSQL when the system offers it,
// else SQLCMD). Raises ScriptError when that client, or under "auto" either, is not offered, or
// when the setting holds anything else.
ScriptClient ChooseScriptClient(platform::Settings& settings, platform::System& system);

}  // namespace scripts
