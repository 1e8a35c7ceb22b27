// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <functional>
#include <utility>
#include <vector>

#include "platform/qt/dialog_builders.h"
#include "platform/qt/qt_application.h"
#include "platform/qt/qt_compat.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_translation.h"
#include "platform/qt/window_fonts.h"

namespace {

using namespace Qt::StringLiterals;
using platform::Answer;
using platform::MessageKind;
using platform::qt::BuildFileDialog;
using platform::qt::BuildInputDialog;
using platform::qt::BuildMessageBox;

// Tests the Qt dialogs on two levels: dialogs made by the builders are inspected without being
// shown, and the blocking calls of QtDialogs run through real modal loops. A blocking call returns
// only once its dialog closes, so a test queues the user's action on a zero timer first and then
// makes the call. The title given to the application wrapper must turn up on message boxes, and a
// termination request made through it must end an input query.
const QString kTitle = QStringLiteral("Utilitário de banco de dados - MSDE");

// Acts on the modal dialog once the event loop of its exec() runs.
void WhenModalShows(const std::function<void(QWidget&)>& action) {
  // The action is copied into the timer's lambda because it runs after this function has returned.
  // Nothing fires until an event loop runs, so the helper must be called before the call that
  // opens the dialog.
  QTimer::singleShot(0, [action] {
    QWidget* modal = QApplication::activeModalWidget();
    // A failed ASSERT leaves only this lambda, so a missing dialog is reported rather than
    // dereferenced.
    ASSERT_NE(modal, nullptr);
    action(*modal);
  });
}

// The extension is given in pattern form, "*.bak", and the overwrite prompt keeps its default, so
// a test can check both the conversion and the default.
platform::FileDialogSettings BackupFiles() {
  platform::FileDialogSettings settings;
  settings.title = "Salvar backup";
  settings.filterDescription = "Arquivos de backup";
  settings.filterPattern = "*.bak";
  settings.defaultExtension = "*.bak";
  return settings;
}

// The values are positional: title, label, initial text, longest length, then the two button
// captions. Two strings swapped would still compile.
platform::InputDialogSettings DatabaseQuery() {
  return {
      "Informe a Base de Dados Para Importação", "Base de Dados:", "VELMORA", 255, "OK", "Cancela"};
}

// Members are built in declaration order, so the owner and the application exist before the
// dialogs that refer to them, and are destroyed after them. The QApplication is the one made in
// main() and is shared by all cases of the process.
class Dialogs : public ::testing::Test {
 protected:
  Dialogs() { application.SetTitle(kTitle.toStdString()); }

  QWidget owner;
  QApplication& qtApplication = *qApp;
  platform::qt::QtApplication application{qtApplication, {}};
  platform::qt::QtDialogs dialogs{&owner, application};
};

TEST_F(Dialogs, MessageBoxesHaveTheirKindsButtonsAndTheTitle) {
  // One message kind with the icon, the buttons, and the buttons that Return and Escape must stand
  // for.
  struct BoxCase {
    MessageKind kind;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
    QMessageBox::StandardButton escapeButton;
  };
  const BoxCase cases[] = {
      {MessageKind::kQuestion, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
       QMessageBox::Yes, QMessageBox::No},
      {MessageKind::kError, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok,
       QMessageBox::Ok},
      {MessageKind::kWarning, QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok,
       QMessageBox::Ok},
      {MessageKind::kInformation, QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok,
       QMessageBox::Ok},
  };
  for (const BoxCase& expected : cases) {
    SCOPED_TRACE(static_cast<int>(expected.kind));
    const auto box = BuildMessageBox(&owner, expected.kind, "Deseja continuar?");
    EXPECT_EQ(box->parentWidget(), &owner);
    EXPECT_EQ(box->windowTitle(), kTitle);
    EXPECT_EQ(box->text(), u"Deseja continuar?");
    EXPECT_EQ(box->icon(), expected.icon);
    EXPECT_EQ(box->standardButtons(), expected.buttons);
    // button() gives null for a button the box lacks, so this comparison means something only
    // together with the check of standardButtons() before it.
    EXPECT_EQ(box->defaultButton(), box->button(expected.defaultButton));
    EXPECT_EQ(box->escapeButton(), box->button(expected.escapeButton));
  }
}

// Markup must appear as typed, and both line-end forms become one break: "existe?\rTodos" and
// "dados.\r\nFim" each end up with a single "\n".
TEST_F(Dialogs, MessageTextIsPlainWithCarriageReturnsAsLineBreaks) {
  const auto box = BuildMessageBox(&owner, platform::MessageKind::kQuestion,
                                   "A base <b>X</b> já existe?\rTodos os dados.\r\nFim");
  EXPECT_EQ(box->textFormat(), Qt::PlainText);
  EXPECT_EQ(box->text(), u"A base <b>X</b> já existe?\nTodos os dados.\nFim"_s);
}

// Dialogs are windows of their own: without a font of their own they would take the system's
// dialog font (a serif face under Wine), unlike the main window.
TEST_F(Dialogs, DialogsUseTheMainWindowsFont) {
  const auto box = BuildMessageBox(&owner, MessageKind::kError, "Falhou", "Mensagem do driver");
  const auto input = BuildInputDialog(&owner, DatabaseQuery());
  const auto file = BuildFileDialog(&owner, BackupFiles(), "v.bak", QFileDialog::AcceptOpen);
  const std::vector<std::pair<const char*, QWidget*>> shown = {
      {"message box", box.get()},
      {"its text", box->findChild<QLabel*>(u"qt_msgbox_label"_s)},
      {"its button", box->button(QMessageBox::Ok)},
      {"input dialog", input.get()},
      {"its edit box", input->findChild<QLineEdit*>()},
      {"file dialog", file.get()}};
  for (const auto& [what, widget] : shown) {
    ASSERT_NE(widget, nullptr) << what;
    const QFontInfo font(widget->font());
    EXPECT_EQ(font.family(), platform::qt::WindowFontFamily()) << what;
    EXPECT_EQ(font.pixelSize(), 11) << what;
  }
}

TEST_F(Dialogs, AnErrorsDetailsAreShownOnRequestBelowTheText) {
  const auto box =
      BuildMessageBox(&owner, MessageKind::kError, "Não foi possível conectar ao banco de dados.",
                      "Mensagem do driver: recusado\nServidor: CAIXA01");
  EXPECT_EQ(box->text(), u"Não foi possível conectar ao banco de dados."_s);
  EXPECT_EQ(box->detailedText(), u"Mensagem do driver: recusado\nServidor: CAIXA01"_s);
  EXPECT_EQ(box->icon(), QMessageBox::Critical);
  EXPECT_TRUE(BuildMessageBox(&owner, MessageKind::kError, "Falhou")->detailedText().isEmpty());
}

// Return presses the default button and Escape the escape button, so a question gives kYes and
// then kNo. A warning has only OK to press.
TEST_F(Dialogs, ShowMessageReturnsTheButtonPressed) {
  WhenModalShows([](QWidget& box) { QTest::keyClick(&box, Qt::Key_Return); });
  EXPECT_EQ(dialogs.ShowMessage(MessageKind::kQuestion, "Confirma?"), Answer::kYes);
  WhenModalShows([](QWidget& box) { QTest::keyClick(&box, Qt::Key_Escape); });
  EXPECT_EQ(dialogs.ShowMessage(MessageKind::kQuestion, "Confirma?"), Answer::kNo);
  WhenModalShows([](QWidget& box) { QTest::keyClick(&box, Qt::Key_Return); });
  EXPECT_EQ(dialogs.ShowMessage(MessageKind::kWarning, "Senha Incorreta."), Answer::kOk);
}

TEST_F(Dialogs, FileDialogsFollowTheirSettings) {
  platform::FileDialogSettings settings = BackupFiles();
  const auto save = BuildFileDialog(&owner, settings, "VENDAS.bak", QFileDialog::AcceptSave);
  EXPECT_EQ(save->acceptMode(), QFileDialog::AcceptSave);
  EXPECT_EQ(save->windowTitle(), u"Salvar backup");
  EXPECT_EQ(save->nameFilters(), QStringList{u"Arquivos de backup (*.bak)"_s});
  EXPECT_EQ(save->defaultSuffix(), u"bak");
  // The Qt option is the negative of the setting: it is on while overwritePrompt is off, and must
  // be off once the prompt is asked for below.
  EXPECT_TRUE(save->testOption(QFileDialog::DontConfirmOverwrite));
  // constFirst() needs a list that is not empty. Only the end of the path is compared, since the
  // dialog puts a folder before the name.
  ASSERT_FALSE(save->selectedFiles().isEmpty());
  EXPECT_TRUE(save->selectedFiles().constFirst().endsWith(u"/VENDAS.bak"));

  settings.overwritePrompt = true;
  settings.title.clear();
  settings.initialFolder = QDir::tempPath().toStdString();
  const auto open = BuildFileDialog(&owner, settings, "", QFileDialog::AcceptOpen);
  EXPECT_EQ(open->acceptMode(), QFileDialog::AcceptOpen);
  // AnyFile lets the user enter a name that does not exist, even when opening.
  EXPECT_EQ(open->fileMode(), QFileDialog::AnyFile);
  EXPECT_FALSE(open->testOption(QFileDialog::DontConfirmOverwrite));
  EXPECT_EQ(open->directory().absolutePath(), QDir(QDir::tempPath()).absolutePath());
}

// Qt titles only the dialog it draws itself; a native one (Windows, Wine) would show none. A file
// dialog without a title of its own gets the one Qt's dialog has, in Portuguese "Salvar como".
TEST_F(Dialogs, AFileDialogWithoutATitleGetsQtsOwn) {
  QTranslator portuguese;
  // The result decides which titles can be expected: without a translation, tr() gives the English
  // text and only the comparison with tr() applies.
  const bool translated = platform::qt::InstallQtTranslation(portuguese);
  platform::FileDialogSettings settings = BackupFiles();
  settings.title.clear();
  const auto save = BuildFileDialog(&owner, settings, "", QFileDialog::AcceptSave);
  const auto open = BuildFileDialog(&owner, settings, "", QFileDialog::AcceptOpen);
  EXPECT_EQ(save->windowTitle(), QFileDialog::tr("Save As"));
  EXPECT_EQ(open->windowTitle(), QFileDialog::tr("Open"));
  if (translated) {
    EXPECT_EQ(save->windowTitle(), u"Salvar como"_s);
    QCoreApplication::removeTranslator(&portuguese);
  }
}

// The initial text must be wholly selected, so that the first key replaces it. The InputQuery case
// relies on this: typing "loja 1" gives that text and not "VELMORAloja 1".
TEST_F(Dialogs, TheInputDialogFollowsItsSettings) {
  const auto dialog = BuildInputDialog(&owner, DatabaseQuery());
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Informe a Base de Dados Para Importação"));
  EXPECT_EQ(dialog->labelText(), u"Base de Dados:");
  const auto* edit = dialog->findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), u"VELMORA");
  EXPECT_EQ(edit->selectedText(), u"VELMORA");
  EXPECT_EQ(edit->maxLength(), 255);
  const auto* buttons = dialog->findChild<QDialogButtonBox*>();
  ASSERT_NE(buttons, nullptr);
  EXPECT_EQ(buttons->button(QDialogButtonBox::Ok)->text(), u"OK");
  EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), u"Cancela");
}

TEST_F(Dialogs, InputQueryIsCentredAndAnswersOkOrCancel) {
  WhenModalShows([](QWidget& dialog) {
    const QPoint offset =
        dialog.frameGeometry().center() - dialog.screen()->availableGeometry().center();
    // Within the frame, which is known only once shown.
    EXPECT_LE(offset.manhattanLength(), 8);
    auto* edit = dialog.findChild<QLineEdit*>();
    QTest::keyClicks(edit, u"loja 1"_s);
    QTest::keyClick(edit, Qt::Key_Return);
  });
  EXPECT_EQ(dialogs.InputQuery(DatabaseQuery()), "loja 1");
  WhenModalShows([](QWidget& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
  EXPECT_EQ(dialogs.InputQuery(DatabaseQuery()), std::nullopt);
}

TEST_F(Dialogs, InputQueryIsCancelledAtOnceOnceTerminationWasRequested) {
  application.RequestTermination();
  bool shown = false;
  // A probe: should a dialog open after all, it is noted and closed, so the case fails instead of
  // hanging.
  QTimer::singleShot(0, [&shown] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      shown = true;
      modal->close();
    }
  });
  EXPECT_EQ(dialogs.InputQuery(DatabaseQuery()), std::nullopt);
  // When the query returns without running a loop, the probe is still pending. It has to run here,
  // while the variable it refers to is alive and before that variable is checked.
  QCoreApplication::processEvents();
  EXPECT_FALSE(shown);
}

// Here the request comes from inside the dialog's own loop, with no key pressed, and it must
// remain set after the query has returned.
TEST_F(Dialogs, ATerminationRequestClosesARunningInputQueryAsCancelled) {
  QTimer::singleShot(0, [this] { application.RequestTermination(); });
  EXPECT_EQ(dialogs.InputQuery(DatabaseQuery()), std::nullopt);
  EXPECT_TRUE(application.TerminationRequested());
}

}  // namespace
