// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "platform/ports.h"

namespace shell {

// The input dialog of the command-line import.
platform::InputDialogSettings ImportNameDialog();

// When `canImport` allows it (it shows its own reason otherwise), asks for the target database,
// puts it upper-cased into the box and runs the restore; the program ends in every case.
void RunCommandLineImport(const platform::Ports& ports, const std::function<bool()>& canImport,
                          const std::function<void()>& importBackup);

}  // namespace shell
