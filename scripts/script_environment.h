// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "common/code_page.h"
#include "platform/settings.h"
#include "platform/system.h"
#include "scripts/login_options.h"

namespace scripts {

// The login options the script's client lines carry for the login box's `loginParameter`: the
// SA form with a bare -P when the SA password is stored as explicitly empty, else the parameter
// itself. Raises ScriptError when a "-E" line would have no login: the system's client logs in
// there with the program's connection login (TrustedScriptLogin::kConnectionLogin) and none is
// set; the message says how to set one.
std::string LineLoginOptions(platform::Settings& settings, platform::System& system,
                             const std::string& loginParameter);

// The secrets a launched script needs, read from the settings now: the SA password, in the
// client's own variable, and kSaPasswordGivenVariable when the login options are the SA form, and
// the application login's password when the script creates that login. Raises ScriptError, naming
// how to set it, when one is not set, and ScriptValueRefused when the application login's password
// (perhaps stored by an older version) cannot stand bare in the statement that creates the login.
platform::Environment ScriptEnvironment(platform::Settings& settings,
                                        const std::string& loginParameter, bool createsAppLogin,
                                        const common::CodePage& codePage,
                                        std::string_view saPasswordVariable = kSaPasswordVariable);

// The script with first lines that stop it, saying to run the operation from the program, when
// a variable that ScriptEnvironment puts in place is missing: a script run again on its own
// changes nothing.
std::string GuardedScript(std::string_view script, const std::string& loginParameter,
                          bool createsAppLogin);

}  // namespace scripts
