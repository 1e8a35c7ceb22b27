#pragma once

#include <functional>

#include "scripts/script_context.h"

namespace scripts {

// The frame shared by the script operations. `confirm` runs the pre-checks and questions; when
// it returns false the operation is left and the program goes on. Once it returns true, `run`
// writes and launches the script and the program ends whatever happens. An error is shown with
// its message, the focus goes back to the database box, and a termination already due stands.
void RunScriptOperation(const ScriptContext& context, const std::function<bool()>& confirm,
                        const std::function<void()>& run);

// The database name: the box's text as it stands.
std::string DatabaseName(const ScriptContext& context);

// Shows the name rule and returns false when the name cannot be carried by a script.
bool CheckScriptableName(const ScriptContext& context);

// True when the still-open database list holds the name, in any letter case.
bool IsListed(const ScriptContext& context, const std::string& name);

// The settings of the backup file dialogs: one filter, "Backup File|*.bak".
platform::FileDialogSettings BackupFileDialog(const std::string& title);

// Asks a Yes/No question.
bool AskYes(const ScriptContext& context, const std::string& question);

}  // namespace scripts
