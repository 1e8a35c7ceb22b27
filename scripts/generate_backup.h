// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "platform/system.h"
#include "platform/ui.h"
#include "scripts/script_context.h"

namespace scripts {

// The save dialog `svdArquivo`.
platform::FileDialogSettings svdArquivo();

// Where an existing backup file is set aside: its folder, "Old", the time stamp
// "_DD_MM_YYYY_HH_NN_SS_" and its own name.
std::string SetAsidePath(const std::string& path, const platform::LocalDateTime& now);

// The chosen path with ".bak" added when it holds ".BAK" in no letter case.
std::string BackupPath(const std::string& chosenPath);

// Asks, lets the user choose the file, sets an older file aside and launches "GeraCpa.bat".
void GenerateBackup(const ScriptContext& context);

}  // namespace scripts
