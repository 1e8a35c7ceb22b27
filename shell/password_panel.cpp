// SPDX-License-Identifier: MIT
#include "shell/password_panel.h"

#include "catalogue/server_commands.h"
#include "common/text.h"
#include "scripts/script_values.h"
#include "shell/program_focus.h"

namespace shell {

using platform::Control;
using platform::Key;

// Guards the drop of the database named in the box. Show opens the panel, KeyDown notes an Enter
// pressed in the password box, and KeyUp passes its release to CompareAndDrop, which checks the
// name again, then the password, and drops. Refusal, wrong password and success all end in Close.
void PasswordPanel::Show() {
  if (RefusesSystemDatabase()) return;
  ports_.view.SetVisible(Control::pnlSenha, true);
  GiveFocus(ports_.view, Control::edtSenha);
}

void PasswordPanel::Close() {
  ports_.view.SetText(Control::edtSenha, "");
  // Hidden before the focus moves, because FocusLeft pulls the focus back for as long as IsShown
  // is true.
  ports_.view.SetVisible(Control::pnlSenha, false);
  GiveFocus(ports_.view, Control::cbbDatabase);
  enterPressedInPassword_ = false;
}

bool PasswordPanel::IsShown() const {
  return ports_.view.IsVisible(Control::pnlSenha);
}

void PasswordPanel::KeyDown(Key key) {
  if (key == Key::kEnter) {
    // Assigned on each Enter, so a press outside the password box also clears an older one.
    enterPressedInPassword_ = IsShown() && ports_.view.HasFocus(Control::edtSenha);
  }
}

void PasswordPanel::KeyUp(Key key) {
  if (!IsShown()) return;
  if (key == Key::kEscape) {
    Close();
  } else if (key == Key::kEnter && enterPressedInPassword_) {
    // Cleared first, so that even if the drop throws, another one needs a new press.
    enterPressedInPassword_ = false;
    CompareAndDrop();
  }
}

void PasswordPanel::FocusLeft() {
  if (IsShown()) GiveFocus(ports_.view, Control::edtSenha);
}

bool PasswordPanel::RefusesSystemDatabase() {
  const std::string name = ports_.view.Text(Control::cbbDatabase);
  if (!scripts::IsSystemDatabase(name)) return false;
  ports_.dialogs.ShowMessage(platform::MessageKind::kWarning, scripts::SystemDatabaseRefusal(name));
  return true;
}

// The name may have changed since the panel was shown.
void PasswordPanel::CompareAndDrop() {
  if (RefusesSystemDatabase()) {
    Close();
    return;
  }
  // "apagar" is compared as "APAGAR".
  const std::string typed = common::UpperCase(ports_.view.Text(Control::edtSenha));
  if (!ports_.settings.DropPasswordMatches(typed)) {
    ports_.dialogs.ShowMessage(platform::MessageKind::kWarning, "Senha Incorreta.");
    Close();
    return;
  }
  DropSelectedDatabase();
  Close();
  ports_.dialogs.ShowMessage(platform::MessageKind::kInformation, "Database apagado com sucesso.");
}

void PasswordPanel::DropSelectedDatabase() {
  const std::string name = ports_.view.Text(Control::cbbDatabase);
  ports_.connection.Execute(catalogue::DropDatabaseStatement(name), {});
  const int selected = ports_.view.ItemIndex(Control::cbbDatabase);
  // A typed name may have no selected row, and then there is no row to delete.
  if (selected >= 0) ports_.view.DeleteItem(Control::cbbDatabase, selected);
  ports_.view.SetItemIndex(Control::cbbDatabase, 0);
}

}  // namespace shell
