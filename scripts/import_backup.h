// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

#include "platform/ui.h"
#include "scripts/script_context.h"

namespace scripts {

// The file-list query's text; ":P_CAMINHO_BASE" is its only parameter.
inline constexpr std::string_view kFileListQuery =
    "RESTORE FILELISTONLY FROM DISK = :P_CAMINHO_BASE \r\n";

// The open dialog `opdArquivo`.
platform::FileDialogSettings opdArquivo();

// Restores a backup file into the database named in the box through "ImportaBase.bat". In the
// command-line mode (a non-blank backup-file argument) it asks nothing and shows no dialog.
void ImportBackup(const ScriptContext& context);

// Whether a restore can run at all (its client is there, its data folder known); false once the
// reason was shown. The command-line import asks it before asking for the name.
bool ImportCanStart(const ScriptContext& context);

}  // namespace scripts
