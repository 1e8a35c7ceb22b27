#pragma once

#include <string>

#include "platform/settings.h"
#include "platform/system.h"

namespace scripts {

// The secrets a launched script needs, read from the settings now: the SA password when the
// login options are the SA form, and the application login's password when the script creates
// that login. Raises ScriptError, naming how to set it, when one is not set.
platform::Environment ScriptEnvironment(platform::Settings& settings,
                                        const std::string& loginParameter, bool createsAppLogin);

}  // namespace scripts
