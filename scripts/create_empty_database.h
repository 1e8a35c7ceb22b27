// SPDX-License-Identifier: MIT
#pragma once

#include "scripts/script_context.h"

namespace scripts {

// Creates an empty database of the name in the box, with the application login, through
// "GeraBaseVazia.bat".
void CreateEmptyDatabase(const ScriptContext& context);

}  // namespace scripts
