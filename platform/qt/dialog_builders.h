// SPDX-License-Identifier: MIT
#pragma once

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <memory>
#include <string>

#include "platform/ui.h"

namespace platform::qt {

// The dialogs of the Dialogs port, set up but not shown, so their settings can be checked.
// Each is owned by `owner` as its parent window and captioned as the port asks.

// Non-empty `details` are shown below the text on request.
std::unique_ptr<QMessageBox> BuildMessageBox(QWidget* owner, platform::MessageKind kind,
                                             const std::string& text,
                                             const std::string& details = {});

// The answer of a message box closed with `button`.
platform::Answer AnswerOf(QMessageBox::StandardButton button);

// `fileName` comes selected; the open dialog also accepts a name that does not exist.
std::unique_ptr<QFileDialog> BuildFileDialog(QWidget* owner,
                                             const platform::FileDialogSettings& settings,
                                             const std::string& fileName,
                                             QFileDialog::AcceptMode mode);

std::unique_ptr<QInputDialog> BuildInputDialog(QWidget* owner,
                                               const platform::InputDialogSettings& settings);

}  // namespace platform::qt
