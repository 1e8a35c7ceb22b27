// SPDX-License-Identifier: MIT
// The program: builds the adapters, hands them to the window's rules and runs the entry sequence.
#include <QApplication>
#include <QTranslator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/program_arguments.h"
#include "app/program_connection.h"
#include "app/program_system.h"
#include "platform/os/console_text.h"
#include "platform/ports.h"
#include "platform/qt/font_warm_up.h"
#include "platform/qt/qt_application.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_gui_compat.h"
#include "platform/qt/qt_main_view.h"
#include "platform/qt/qt_message_log.h"
#include "platform/qt/qt_translation.h"
#include "platform/settings/server_settings.h"
#include "platform/settings/stored_settings.h"
#include "shell/entry_sequence.h"
#include "shell/frm_util_bd.h"
#include "utilbd_version.h"

#ifdef _WIN32
#include <windows.h>

#include "common/command_line.h"
#endif

namespace {

// The arguments after the program's name, split the platform's usual way.
std::vector<std::string> ProgramArguments([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
#ifdef _WIN32
  // On Windows argv arrives in the ANSI code page, so the wide command line is read instead and
  // converted to UTF-8; a backup path with letters outside that code page survives. Both
  // parameters go unused in this branch.
  auto arguments =
      common::SplitCommandLine(QString::fromWCharArray(GetCommandLineW()).toStdString());
#else
  std::vector<std::string> arguments(argv, argv + argc);
#endif
  // With no program name in the list there is nothing to drop, and erasing at begin() of an empty
  // vector is undefined.
  if (!arguments.empty()) arguments.erase(arguments.begin());
  return arguments;
}

}  // namespace

int main(int argc, char** argv) {
  // Answered before QApplication exists, so neither option needs a display.
  if (const auto text = app::HelpOrVersion(ProgramArguments(argc, argv), app::FileExists)) {
    platform::os::WriteForStartingConsole(*text);
    return 0;
  }
  platform::qt::SendQtMessagesToLog();
  platform::qt::FontWarmUp fonts;
  platform::qt::compat::ScaleWindowsByScreenDpi();
  // QApplication takes argc by reference and removes the options it knows from argv. Off Windows
  // the later ProgramArguments call therefore sees only what is left, while on Windows it reads
  // the full command line again.
  QApplication qtApplication(argc, argv);
  fonts.Wait();
  QCoreApplication::setOrganizationName(QStringLiteral("utilbd"));
  QCoreApplication::setApplicationName(QStringLiteral("utilbd"));
  // No application display name: Qt would append it to every caption.
  QCoreApplication::setApplicationVersion(QStringLiteral(UTILBD_VERSION));
  // Installing a translator does not pass ownership to Qt, so it lives in main for as long as the
  // program runs.
  QTranslator translator;
  platform::qt::InstallQtTranslation(translator);

  platform::qt::QtApplication application(qtApplication, ProgramArguments(argc, argv));
  platform::qt::QtMainView view;
  platform::qt::QtDialogs dialogs(view.Window(), application);
  // Read once and used for both the system services and the connection, so the two follow the same
  // adapter.
  const auto server = platform::settings::ReadServerSettings();
  platform::os::OsSystem system = app::ProgramSystem(server.adapter);
  platform::settings::StoredSettings settings;
  const auto connection = app::ProgramConnection(server);
  const platform::Ports ports{view, dialogs, application, system, settings, *connection};

  // The window is made only when the entry sequence calls the lambda. The view gets a raw pointer,
  // so the returned shared_ptr is what owns the window.
  return shell::RunEntrySequence(application, view, [&] {
    auto window = std::make_shared<shell::TfrmUtilBD>(ports);
    view.Subscribe(window.get());
    return window;
  });
}
