// SPDX-License-Identifier: MIT
#include "scripts/script_frame.h"

#include <exception>
#include <string>

#include "common/text.h"
#include "scripts/script_environment.h"
#include "scripts/script_values.h"

namespace scripts {
namespace {

// A refused value is the user's to correct, so it is a warning in its own words.
void ShowFailure(const ScriptContext& context, const std::exception& error) {
  if (dynamic_cast<const ScriptValueRefused*>(&error) != nullptr) {
    context.ports.dialogs.ShowMessage(platform::MessageKind::kWarning, error.what());
  } else {
    context.ports.dialogs.ShowMessage(
        platform::MessageKind::kError,
        std::string("A operação não pôde ser concluída.\r") + error.what());
  }
  // As everywhere the program moves the focus: the name comes selected, so that what the user
  // types next replaces it.
  if (context.ports.view.IsShowing()) {
    context.ports.view.SetFocus(platform::Control::cbbDatabase);
    context.ports.view.SelectAllText(platform::Control::cbbDatabase);
  }
}

}  // namespace

std::string DatabaseName(const ScriptContext& context) {
  return context.ports.view.Text(platform::Control::cbbDatabase);
}

common::CodePage ScriptCodePage(const ScriptContext& context) {
  return common::CodePage::Numbered(context.ports.system.ScriptCodePage());
}

void CheckDatabaseName(const ScriptContext& context, NameUse use) {
  const std::string name = DatabaseName(context);
  CheckScriptValues({DatabaseNameValue(name)}, ScriptCodePage(context));
  // Only an operation that replaces the database refuses a system one. A backup passes kRead and
  // may name it.
  if (use == NameUse::kReplaced && IsSystemDatabase(name)) {
    throw ScriptValueRefused(SystemDatabaseRefusal(name));
  }
}

bool IsListed(const ScriptContext& context, const std::string& name) {
  // The order matters: the query is searched only when the connection is up and the query is open.
  // Otherwise the name counts as not listed, which changes only the wording of the confirming
  // question.
  return context.ports.connection.IsConnected() && context.adqDatabase.IsOpen() &&
         context.adqDatabase.Locate("CATALOG_NAME", name);
}

platform::FileDialogSettings BackupFileDialog(const std::string& title) {
  platform::FileDialogSettings settings;
  settings.title = title;
  settings.filterDescription = "Backup File";
  settings.filterPattern = "*.bak";
  settings.defaultExtension = "*.bak";
  // No overwrite question is needed when saving, because GenerateBackup renames an existing file
  // before the new backup is made.
  settings.overwritePrompt = false;
  return settings;
}

bool AskYes(const ScriptContext& context, const std::string& question) {
  // Only an explicit yes goes on; every other answer counts as a no.
  return context.ports.dialogs.ShowMessage(platform::MessageKind::kQuestion, question) ==
         platform::Answer::kYes;
}

bool PassesChecks(const ScriptContext& context, const std::function<void()>& checks) {
  try {
    checks();
    return true;
  } catch (const std::exception& error) {
    ShowFailure(context, error);
    return false;
  }
}

ScriptContext WithLineLogin(const ScriptContext& context) {
  // The copy has its own loginParameter but still refers to the caller's ports, query and server
  // facts, so it must not outlive them. The caller's context keeps the login box's parameter.
  ScriptContext lined = context;
  lined.loginParameter =
      LineLoginOptions(context.ports.settings, context.ports.system, context.loginParameter);
  return lined;
}

void RunScriptOperation(const ScriptContext& context, const std::function<bool()>& confirm,
                        const std::function<void()>& run) {
  try {
    // The result is dropped: the call is here so that a missing connection login is reported
    // before the user is asked anything. The running phase makes its own lined context.
    WithLineLogin(context);
    // A no, like an error caught below, returns before the termination request, so the program
    // stays open for another try.
    if (!confirm()) return;
  } catch (const std::exception& error) {
    ShowFailure(context, error);
    return;
  }
  try {
    run();
  } catch (const std::exception& error) {
    ShowFailure(context, error);
  }
  // Reached once the operation was confirmed, whether the run succeeded, failed with a message or
  // returned early because a file dialog was cancelled.
  context.ports.application.RequestTermination();
}

}  // namespace scripts
