// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "common/code_page.h"
#include "platform/settings.h"
#include "platform/system.h"
#include "scripts/login_options.h"

namespace scripts {

// The secrets a launched script needs, read from the settings now: the SA password, in the
// client's own variable, when the login options are the SA form, and the application login's
// password when the script creates that login. Raises ScriptError, naming how to set it, when one
// is not set, and ScriptValueRefused when the application login's password (perhaps stored by an
// older version) cannot stand bare in the statement that creates the login.
platform::Environment ScriptEnvironment(platform::Settings& settings,
                                        const std::string& loginParameter, bool createsAppLogin,
                                        const common::CodePage& codePage,
                                        std::string_view saPasswordVariable = kSaPasswordVariable);

}  // namespace scripts
