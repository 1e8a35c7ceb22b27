// SPDX-License-Identifier: MIT
#include "platform/qt/dialog_builders.h"

#include <QLineEdit>

#include "platform/qt/application_title.h"
#include "platform/qt/window_fonts.h"

namespace platform::qt {

namespace {

// Translates the port's settings into Qt dialogs, and a clicked button back into the port's
// answer. Each builder returns a dialog that is configured but not yet run; the caller runs it and
// reads the result while the returned pointer still holds it. Texts come in as UTF-8 strings and
// are converted here.
QMessageBox::Icon IconOf(platform::MessageKind kind) {
  switch (kind) {
    case platform::MessageKind::kQuestion:
      return QMessageBox::Question;
    case platform::MessageKind::kError:
      return QMessageBox::Critical;
    case platform::MessageKind::kWarning:
      return QMessageBox::Warning;
    case platform::MessageKind::kInformation:
      return QMessageBox::Information;
  }
  return QMessageBox::NoIcon;
}

// "*.bak" or ".bak" name the suffix "bak".
QString SuffixOf(const std::string& defaultExtension) {
  QString suffix = QString::fromStdString(defaultExtension);
  // The star goes first, which brings the dot to the front: "*.bak" becomes ".bak" and then "bak".
  // A plain "bak" passes unchanged and an empty text stays empty.
  if (suffix.startsWith(QLatin1Char('*'))) {
    suffix.remove(0, 1);
  }
  if (suffix.startsWith(QLatin1Char('.'))) {
    suffix.remove(0, 1);
  }
  return suffix;
}

// Qt titles only a file dialog it draws itself: a native one (Windows, Wine) would otherwise
// get no title at all, where Qt's own shows "Salvar como".
QString DefaultTitle(QFileDialog::AcceptMode mode) {
  return mode == QFileDialog::AcceptSave ? QFileDialog::tr("Save As") : QFileDialog::tr("Open");
}

// A dialog is a window of its own: without this it takes the system's dialog font, which Wine
// draws in a serif face, instead of the main window's.
void UseWindowFont(QWidget& dialog) {
  dialog.setFont(WindowFont(false));
}

}  // namespace

std::unique_ptr<QMessageBox> BuildMessageBox(QWidget* owner, platform::MessageKind kind,
                                             const std::string& text, const std::string& details) {
  const bool question = kind == platform::MessageKind::kQuestion;
  // A carriage return breaks the line, as in the system's own messages; names and server
  // messages are shown as they are, never read as markup.
  QString shown = QString::fromStdString(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
      .replace(QLatin1Char('\r'), QLatin1Char('\n'));
  auto box = std::make_unique<QMessageBox>(
      IconOf(kind), ApplicationTitle(), shown,
      question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, owner);
  box->setTextFormat(Qt::PlainText);
  UseWindowFont(*box);
  if (!details.empty()) box->setDetailedText(QString::fromStdString(details));
  if (question) {
    box->setDefaultButton(QMessageBox::Yes);
    box->setEscapeButton(QMessageBox::No);
  } else {
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
  }
  return box;
}

platform::Answer AnswerOf(QMessageBox::StandardButton button) {
  switch (button) {
    case QMessageBox::Yes:
      return platform::Answer::kYes;
    case QMessageBox::No:
      return platform::Answer::kNo;
    // Also taken for NoButton, the value for a box that ended without a click.
    default:
      return platform::Answer::kOk;
  }
}

std::unique_ptr<QFileDialog> BuildFileDialog(QWidget* owner,
                                             const platform::FileDialogSettings& settings,
                                             const std::string& fileName,
                                             QFileDialog::AcceptMode mode) {
  auto dialog = std::make_unique<QFileDialog>(owner);
  dialog->setAcceptMode(mode);
  UseWindowFont(*dialog);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setWindowTitle(settings.title.empty() ? DefaultTitle(mode)
                                                : QString::fromStdString(settings.title));
  if (!settings.initialFolder.empty()) {
    dialog->setDirectory(QString::fromStdString(settings.initialFolder));
  }
  dialog->setNameFilter(QString::fromStdString(settings.filterDescription) % u" (" %
                        QString::fromStdString(settings.filterPattern) % u')');
  dialog->setDefaultSuffix(SuffixOf(settings.defaultExtension));
  dialog->setOption(QFileDialog::DontConfirmOverwrite, !settings.overwritePrompt);
  dialog->setSizeGripEnabled(settings.resizable);
  if (!fileName.empty()) {
    dialog->selectFile(QString::fromStdString(fileName));
  }
  return dialog;
}

std::unique_ptr<QInputDialog> BuildInputDialog(QWidget* owner,
                                               const platform::InputDialogSettings& settings) {
  auto dialog = std::make_unique<QInputDialog>(owner);
  dialog->setInputMode(QInputDialog::TextInput);
  UseWindowFont(*dialog);
  dialog->setWindowTitle(QString::fromStdString(settings.caption));
  dialog->setLabelText(QString::fromStdString(settings.prompt));
  dialog->setOkButtonText(QString::fromStdString(settings.okText));
  dialog->setCancelButtonText(QString::fromStdString(settings.cancelText));
  dialog->setTextValue(QString::fromStdString(settings.value));
  if (auto* edit = dialog->findChild<QLineEdit*>()) {
    edit->setMaxLength(settings.maxLength);
    edit->selectAll();
  }
  return dialog;
}

}  // namespace platform::qt
