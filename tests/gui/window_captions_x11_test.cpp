// SPDX-License-Identifier: MIT
// What the window manager shows as caption (_NET_WM_NAME) for the main window and each dialog,
// on a real X server with a window manager (tools/with-window-manager): Qt adds to a caption
// there what the offscreen platform never shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QTranslator>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/database_list.h"
#include "fake_connection.h"
#include "fake_settings.h"
#include "fake_system.h"
#include "platform/ports.h"
#include "platform/qt/qt_application.h"
#include "platform/qt/qt_compat.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_main_view.h"
#include "platform/qt/qt_translation.h"
#include "shell/entry_sequence.h"
#include "shell/frm_util_bd.h"

namespace {

using namespace Qt::StringLiterals;

QString RunXprop(const QStringList& arguments) {
  QProcess xprop;
  xprop.start(u"xprop"_s, arguments);
  if (!xprop.waitForFinished(10000) || xprop.exitCode() != 0) {
    return {};
  }
  return QString::fromUtf8(xprop.readAllStandardOutput());
}

// The caption the window manager shows for a window, once it manages the window.
std::optional<QString> ManagedCaption(WId window) {
  const QString managed = RunXprop({u"-root"_s, u"_NET_CLIENT_LIST"_s});
  const QString id = u"0x"_s + QString::number(window, 16);
  if (!managed.contains(QRegularExpression(u"[ #,]"_s + id + u"(,|\\s|$)"_s))) {
    return std::nullopt;
  }
  // -notype prints: _NET_WM_NAME = "text", UTF-8 as it is.
  const QString name = RunXprop({u"-id"_s, id, u"-notype"_s, u"_NET_WM_NAME"_s});
  const QRegularExpressionMatch match =
      QRegularExpression(u"^_NET_WM_NAME = \"(.*)\"\\s*$"_s).match(name);
  if (!match.hasMatch()) {
    return std::nullopt;
  }
  return match.captured(1).replace(u"\\\""_s, u"\""_s);
}

// One window to wait for: how to find it, and what to do with it once its caption was read.
struct Step {
  std::function<QWidget*()> window;
  std::function<void(QWidget&)> then;
};

// Walks through the steps while the program's event loops run, polling for each window until
// the window manager shows it, and records each caption. A window that never shows ends the
// program, so a fault fails instead of hanging.
class CaptionReader {
 public:
  CaptionReader(std::vector<Step> steps, platform::Application& application)
      : steps_(std::move(steps)), application_(application) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start(20);
  }

  const std::vector<std::string>& Captions() const { return captions_; }

 private:
  void Poll() {
    if (next_ >= steps_.size()) {
      return;
    }
    const Step& step = steps_[next_];
    QWidget* window = step.window();
    if (const auto caption = window != nullptr ? ManagedCaption(window->winId()) : std::nullopt) {
      captions_.push_back(caption->toStdString());
      ++next_;
      deadline_ = QDeadlineTimer(kStepTimeoutMs);
      // From the event loop, not from here: the action may open the next modal dialog.
      QTimer::singleShot(0, window, [window, then = step.then] { then(*window); });
    } else if (deadline_.hasExpired()) {
      ADD_FAILURE() << "window " << next_ << " never shown by the window manager";
      next_ = steps_.size();
      GiveUp();
    }
  }

  void GiveUp() {
    application_.RequestTermination();
    if (QWidget* modal = QApplication::activeModalWidget()) {
      modal->close();
    }
  }

  static constexpr int kStepTimeoutMs = 60000;
  std::vector<Step> steps_;
  platform::Application& application_;
  std::vector<std::string> captions_;
  std::size_t next_ = 0;
  QDeadlineTimer deadline_{kStepTimeoutMs};
  QTimer timer_;
};

template <typename Dialog>
QWidget* Modal() {
  return qobject_cast<Dialog*>(QApplication::activeModalWidget());
}

void ClickYes(QWidget& box) {
  qobject_cast<QMessageBox*>(&box)->button(QMessageBox::Yes)->click();
}

void Reject(QWidget& dialog) {
  qobject_cast<QDialog*>(&dialog)->reject();
}

using Captions = std::vector<std::string>;

const std::string kMainCaption = "Utilitário de Backup - MSSQL Server 1.0.0";
const std::string kMessageCaption = "Utilitário de banco de dados - MSDE";

// The program as it starts: its real window and dialogs, on fakes of the server and the system.
class CaptionsOnX11 : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Qt's own captions in Portuguese, as the program shows them.
    static QTranslator translator;
    platform::qt::InstallQtTranslation(translator);
  }

  CaptionsOnX11() {
    connection.results[std::string(catalogue::kDatabaseListQuery)] =
        fakes::FakeConnection::DatabaseList({"VENDAS"});
    connection.results[std::string(catalogue::kServerVersionQuery)] =
        fakes::FakeConnection::VersionRow("8.00.2039");
  }

  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb")
        << "run through tools/with-window-manager";
  }

  // Runs the program with `arguments` through the steps; returns the captions read.
  Captions Run(std::vector<std::string> arguments, std::vector<Step> steps) {
    platform::qt::QtApplication application(*qApp, std::move(arguments));
    platform::qt::QtMainView view;
    platform::qt::QtDialogs dialogs(view.Window(), application);
    const platform::Ports ports{view, dialogs, application, system, settings, connection};
    mainWindow = view.Window();
    mainView = &view;
    const CaptionReader reader(std::move(steps), application);
    shell::RunEntrySequence(application, view, [&] {
      auto window = std::make_shared<shell::TfrmUtilBD>(ports);
      view.Subscribe(window.get());
      return window;
    });
    return reader.Captions();
  }

  Step MainWindowThenClick(const char* button) {
    return {[this] { return mainWindow; },
            [this, button](QWidget&) {
              mainView->Find<QPushButton>(QString::fromLatin1(button))->click();
            }};
  }

  fakes::FakeSystem system;
  fakes::FakeSettings settings;
  fakes::FakeConnection connection;
  QWidget* mainWindow = nullptr;
  platform::qt::QtMainView* mainView = nullptr;
};

TEST_F(CaptionsOnX11, TheWindowTheQuestionAndTheSaveDialogOfABackup) {
  const auto captions = Run({}, {MainWindowThenClick("btnGerar"),
                                 {Modal<QMessageBox>, ClickYes},
                                 {Modal<QFileDialog>, Reject}});
  EXPECT_EQ(captions, (Captions{kMainCaption, kMessageCaption, "Salvar como"}));
}

TEST_F(CaptionsOnX11, TheQuestionAndTheOpenDialogOfARestore) {
  const auto captions = Run({}, {MainWindowThenClick("btnImporta"),
                                 {Modal<QMessageBox>, ClickYes},
                                 {Modal<QFileDialog>, Reject}});
  EXPECT_EQ(captions, (Captions{kMainCaption, kMessageCaption, "Selecione um aquivo"}));
}

TEST_F(CaptionsOnX11, TheDatabaseQueryOfTheCommandLineImport) {
  const auto captions = Run({"/copias/vendas.bak"}, {{Modal<QInputDialog>, Reject}});
  EXPECT_EQ(captions, Captions{"Informe a Base de Dados Para Importação"});
}

}  // namespace
