// SPDX-License-Identifier: MIT
#include "shell/frm_util_bd.h"

#include "catalogue/database_list.h"
#include "catalogue/server_commands.h"
#include "common/text.h"
#include "scripts/create_empty_database.h"
#include "scripts/generate_backup.h"
#include "scripts/import_backup.h"
#include "scripts/login_options.h"
#include "shell/command_line_import.h"
#include "shell/default_error_display.h"
#include "shell/program_focus.h"

namespace shell {

using platform::Control;

// Connects the window's events to the database list, the login mode, the password panel and the
// script operations. FormCreate gathers what the operations need, namely the file argument, the
// login parameter, the server's facts and the program-files folder; each script button then passes
// these on in a new ScriptContext. The menu commands work without a script: one sets the default
// database, the other opens the password panel, which then receives the form's keys.
TfrmUtilBD::TfrmUtilBD(const platform::Ports& ports)
    : ports_(ports),
      adqDatabase_(ports.connection, std::string(catalogue::kDatabaseListQuery)),
      loginMode_(ports.view),
      passwordPanel_(ports_) {
  loginMode_.FillItems();
  ports_.view.SetVisible(Control::pnlSenha, false);
}

std::string TfrmUtilBD::DatabaseName() const {
  return ports_.view.Text(Control::cbbDatabase);
}

void TfrmUtilBD::FormCreate() {
  const auto arguments = ports_.application.Arguments();
  FBackupFileArg_ = arguments.empty() ? std::string() : arguments.front();
  loginMode_.SetLoginParameter(std::string(scripts::kWindowsLogin));
  server_ = catalogue::LoadDatabaseList(ports_, adqDatabase_, [this] { loginMode_.SelectFirst(); });
  // A failure here does not stop the start-up. With the folder blank, RestoreFacts falls back on
  // the server's own data folder and raises only when that one is needed and unknown.
  try {
    FProgramFilesDir_ = ports_.system.ProgramFilesDir();
  } catch (const std::exception&) {
    FProgramFilesDir_.clear();
  }
  // Called directly so that the buttons match the box's text from the start, before any change by
  // the user.
  cbbDatabaseChange();
  GiveFocus(ports_.view, Control::cbbDatabase);
  // Comes last because the import reads the server's facts and the folder set above through
  // ScriptContext.
  if (!common::IsBlank(FBackupFileArg_)) {
    RunCommandLineImport(
        ports_, [this] { return ImportCanStart(); }, [this] { ImportBackup(); });
  }
}

// Built anew for each operation, so it carries the login parameter in force at that moment.
scripts::ScriptContext TfrmUtilBD::ScriptContext() {
  return scripts::ScriptContext{ports_,
                                adqDatabase_,
                                loginMode_.LoginParameter(),
                                FProgramFilesDir_,
                                FBackupFileArg_,
                                server_};
}

template <typename Operation>
void TfrmUtilBD::RunScript(Operation operation) {
  operation(ScriptContext());
}

void TfrmUtilBD::ImportBackup() {
  RunScript(scripts::ImportBackup);
}
bool TfrmUtilBD::ImportCanStart() {
  return scripts::ImportCanStart(ScriptContext());
}
void TfrmUtilBD::btnGerarClick() {
  RunScript(scripts::GenerateBackup);
}
void TfrmUtilBD::btnImportaClick() {
  ImportBackup();
}
void TfrmUtilBD::btnBaseVaziaClick() {
  RunScript(scripts::CreateEmptyDatabase);
}

// A text of blanks alone counts as no name, so the script buttons stay disabled for it.
void TfrmUtilBD::cbbDatabaseChange() {
  const bool present = !common::IsBlank(DatabaseName());
  for (Control control :
       {Control::btnGerar, Control::btnImporta, Control::btnBaseVazia, Control::gpbParametros}) {
    ports_.view.SetEnabled(control, present);
  }
}

char32_t TfrmUtilBD::cbbDatabaseKeyPress(char32_t character) {
  return common::UpperCase(character);
}

void TfrmUtilBD::cbbLoginChange() {
  loginMode_.cbbLoginChange();
}

// Worked out as the menu opens, so it follows the box's current text.
void TfrmUtilBD::ppmCpaPopup() {
  ports_.view.SetEnabled(Control::mnuSetDefaultDatabase, !common::IsBlank(DatabaseName()));
}

void TfrmUtilBD::mnuSetDefaultDatabaseClick() {
  try {
    catalogue::SetDefaultDatabase(ports_, DatabaseName());
  } catch (const std::exception& error) {
    ShowDefaultError(ports_.dialogs, error);
  }
}

// Drops nothing by itself: it only shows the panel, and what follows depends on the keys that
// FormKeyDown and FormKeyUp pass to it.
void TfrmUtilBD::mnuDropDatabaseClick() {
  passwordPanel_.Show();
}

void TfrmUtilBD::FormKeyDown(platform::Key key) {
  passwordPanel_.KeyDown(key);
}

void TfrmUtilBD::FormKeyUp(platform::Key key) {
  // An error raised while the panel handles the key is shown here and goes no further, so the
  // window stays open.
  try {
    passwordPanel_.KeyUp(key);
  } catch (const std::exception& error) {
    ShowDefaultError(ports_.dialogs, error);
  }
}

void TfrmUtilBD::pnlSenhaExit() {
  passwordPanel_.FocusLeft();
}

}  // namespace shell
