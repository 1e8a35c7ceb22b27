// SPDX-License-Identifier: MIT
#include "platform/qt/qt_dialogs.h"

#include <QDir>

#include "platform/qt/dialog_builders.h"
#include "platform/qt/qt_application.h"
#include "platform/qt/screen_centre.h"

namespace platform::qt {

namespace {

// Carries out the dialog port with blocking calls: a builder configures the dialog, exec runs it
// in an event loop of its own, and the result is read before the local pointer destroys it. The
// file and input methods return nullopt when the user cancels.
std::optional<std::string> ChosenFile(QFileDialog& dialog) {
  // The empty check protects constFirst, which needs at least one entry.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return std::nullopt;
  }
  // Qt gives "/" on every system; the scripts and the server want the system's own separator.
  return QDir::toNativeSeparators(dialog.selectedFiles().constFirst()).toStdString();
}

}  // namespace

QtDialogs::QtDialogs(QWidget* owner, const QtApplication& application)
    : owner_(owner), application_(application) {}

platform::Answer QtDialogs::ShowMessage(platform::MessageKind kind, const std::string& text) {
  const auto box = BuildMessageBox(owner_, kind, text);
  box->exec();
  // Without a click the button is null, which maps to NoButton and so to kOk.
  return AnswerOf(box->standardButton(box->clickedButton()));
}

void QtDialogs::ShowError(const std::string& text, const std::string& details) {
  BuildMessageBox(owner_, platform::MessageKind::kError, text, details)->exec();
}

std::optional<std::string> QtDialogs::SaveFile(const platform::FileDialogSettings& settings,
                                               const std::string& proposedName) {
  const auto dialog = BuildFileDialog(owner_, settings, proposedName, QFileDialog::AcceptSave);
  return ChosenFile(*dialog);
}

std::optional<std::string> QtDialogs::OpenFile(const platform::FileDialogSettings& settings,
                                               const std::string& presetName) {
  const auto dialog = BuildFileDialog(owner_, settings, presetName, QFileDialog::AcceptOpen);
  return ChosenFile(*dialog);
}

std::optional<std::string> QtDialogs::InputQuery(const platform::InputDialogSettings& settings) {
  // An earlier exit request does not end a loop started now, so the dialog would still wait for
  // the user.
  if (application_.TerminationRequested()) {
    return std::nullopt;
  }
  const auto dialog = BuildInputDialog(owner_, settings);
  // Centring needs the final size, so this comes first.
  dialog->adjustSize();
  CentreOnScreen(*dialog);
  if (dialog->exec() != QDialog::Accepted) {
    return std::nullopt;
  }
  // An accepted empty text is an empty string, distinct from nullopt.
  return dialog->textValue().toStdString();
}

}  // namespace platform::qt
