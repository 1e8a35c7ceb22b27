// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "platform/ui.h"
#include "scripts/script_context.h"

namespace scripts {

// The file-list query's text for the set at `position`; ":P_CAMINHO_BASE" is its only
// parameter.
std::string FileListQuery(int position);

// The open dialog `opdArquivo`.
platform::FileDialogSettings opdArquivo();

// Restores a backup file into the database named in the box through "ImportaBase.bat". In the
// command-line mode (a non-blank backup-file argument) it asks nothing and shows no dialog.
// What can be checked first is checked before the script is written: the backup's header (a
// full database backup, made by this server's version or an older one) and file list, and that
// no other database uses a file the restore would write.
void ImportBackup(const ScriptContext& context);

// Whether a restore can run at all (its client is there, its data folder known); false once the
// reason was shown. The command-line import asks it before asking for the name.
bool ImportCanStart(const ScriptContext& context);

}  // namespace scripts
