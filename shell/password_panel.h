// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ports.h"

namespace shell {

// The panel that guards the drop command with the drop password.
class PasswordPanel {
 public:
  explicit PasswordPanel(const platform::Ports& ports) : ports_(ports) {}

  // A system database is refused with a warning before the password is asked for.
  void Show();
  // `ClosePasswordPanel`: empties the password, hides the panel, focus to the database box.
  void Close();
  bool IsShown() const;

  // Only a release whose press went to the password box acts: the release of an Enter that
  // closed a message box must not send the drop again.
  void KeyDown(platform::Key key);
  // Enter compares and drops, Esc closes. Errors of the drop propagate, the panel stays open.
  void KeyUp(platform::Key key);
  // While the panel is shown the focus stays in the password box.
  void FocusLeft();

 private:
  // Warns and returns true when the name in the box is a system database.
  bool RefusesSystemDatabase();
  void CompareAndDrop();
  void DropSelectedDatabase();

  const platform::Ports& ports_;
  bool enterPressedInPassword_ = false;
};

}  // namespace shell
