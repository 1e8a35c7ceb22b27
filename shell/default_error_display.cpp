// SPDX-License-Identifier: MIT
#include "shell/default_error_display.h"

#include "common/error_text.h"

namespace shell {

// Turns a caught exception's text into the default wording and shows it as an error.
void ShowDefaultError(platform::Dialogs& dialogs, const std::exception& error) {
  dialogs.ShowMessage(platform::MessageKind::kError, common::DefaultErrorText(error.what()));
}

}  // namespace shell
