// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>

#include "common/code_page.h"
#include "scripts/script_context.h"

namespace scripts {

// The frame shared by the script operations. A "-E" line without a login to log in with
// (LineLoginOptions) is said before anything else. `confirm` runs the pre-checks and questions;
// when it returns false the operation is left and the program goes on. Once it returns true, `run`
// writes and launches the script and the program ends whatever happens. An error is shown with
// its message, the focus goes back to the database box with its name
// selected, and a termination already due stands.
void RunScriptOperation(const ScriptContext& context, const std::function<bool()>& confirm,
                        const std::function<void()>& run);

// The context with the login options the script's lines carry (LineLoginOptions) in place of
// the login box's parameter.
ScriptContext WithLineLogin(const ScriptContext& context);

// Runs checks that may raise; shows the failure as the operations do and returns false then.
bool PassesChecks(const ScriptContext& context, const std::function<void()>& checks);

// The database name: the box's text as it stands.
std::string DatabaseName(const ScriptContext& context);

// The code page the scripts are written in. Raises common::CodePageError when unsupported.
common::CodePage ScriptCodePage(const ScriptContext& context);

enum class NameUse {
  kRead,      // a backup reads the database
  kReplaced,  // a restore or an empty database drops and recreates it
};

// Raises ScriptValueRefused when the name cannot be carried by a script, or when it names a
// system database that would be replaced.
void CheckDatabaseName(const ScriptContext& context, NameUse use);

// True when the still-open database list holds the name, in any letter case.
bool IsListed(const ScriptContext& context, const std::string& name);

// The settings of the backup file dialogs: one filter, "Backup File|*.bak".
platform::FileDialogSettings BackupFileDialog(const std::string& title);

// Asks a Yes/No question.
bool AskYes(const ScriptContext& context, const std::string& question);

}  // namespace scripts
