// The program: builds the adapters, hands them to the window's rules and runs the entry sequence.
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/local/storage/instance.h"
#include "platform/local/local_connection.h"
#include "platform/os/os_system.h"
#include "platform/ports.h"
#include "platform/qt/qt_application.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_main_view.h"
#include "platform/settings/server_settings.h"
#include "platform/settings/stored_settings.h"
#include "platform/sql/odbc_connection.h"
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
  auto arguments =
      common::SplitCommandLine(QString::fromWCharArray(GetCommandLineW()).toStdString());
#else
  std::vector<std::string> arguments(argv, argv + argc);
#endif
  if (!arguments.empty()) arguments.erase(arguments.begin());
  return arguments;
}

constexpr const char* kHelp =
    "uso: utilbd [ARQUIVO.bak]\n"
    "     utilbd --help | --version\n"
    "Utilitário de banco de dados - MSDE. Sem argumentos, abre a janela: lista as bases do\n"
    "servidor e, para a base escolhida, gera backup, importa backup, cria base vazia, define a\n"
    "base padrão do login VELMORA e apaga a base. Com um arquivo de backup como argumento, só\n"
    "pergunta o nome da base de destino e importa o backup nela.\n"
    "--help e --version só valem como único argumento e quando não há arquivo com esse nome.\n"
    "As senhas e o servidor são configurados com utilbd-config.\n";

// The first argument is a backup file; only a sole --help or --version naming no file asks for
// the help text or the version instead. Returns the text to print, if any.
std::optional<std::string> HelpOrVersion(const std::vector<std::string>& arguments) {
  if (arguments.size() != 1) return std::nullopt;
  const std::string& argument = arguments.front();
  std::error_code error;
  if (std::filesystem::exists(argument, error)) return std::nullopt;
  if (argument == "--help") return kHelp;
  if (argument == "--version") return std::string("utilbd ") + UTILBD_VERSION + "\n";
  return std::nullopt;
}

std::unique_ptr<platform::Connection> ServerConnection() {
  const auto server = platform::settings::ReadServerSettings();
  if (server.adapter == "odbc") {
    return std::make_unique<platform::sql::OdbcConnection>(server.odbcDriver);
  }
  return std::make_unique<platform::local::LocalConnection>();
}

// Qt's own dialogs and buttons in Brazilian Portuguese, as the rest of the window.
void InstallQtTranslation(QApplication& application, QTranslator& translator) {
  if (translator.load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                      QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    application.installTranslator(&translator);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::optional<std::string> text = HelpOrVersion(ProgramArguments(argc, argv))) {
    std::cout << *text;
    return 0;
  }
  QApplication qtApplication(argc, argv);
  QCoreApplication::setOrganizationName(QStringLiteral("utilbd"));
  QCoreApplication::setApplicationName(QStringLiteral("utilbd"));
  // No application display name: Qt would append it to every caption.
  QCoreApplication::setApplicationVersion(QStringLiteral(UTILBD_VERSION));
  QTranslator translator;
  InstallQtTranslation(qtApplication, translator);

  platform::qt::QtApplication application(qtApplication, ProgramArguments(argc, argv));
  platform::qt::QtMainView view;
  platform::qt::QtDialogs dialogs(view.Window(), application);
  platform::os::OsSystem system(
      platform::local::ProgramFilesFolder(platform::local::DefaultInstanceFolder()).string());
  platform::settings::StoredSettings settings;
  const auto connection = ServerConnection();
  const platform::Ports ports{view, dialogs, application, system, settings, *connection};

  return shell::RunEntrySequence(application, view, [&] {
    auto window = std::make_shared<shell::TfrmUtilBD>(ports);
    view.Subscribe(window.get());
    return window;
  });
}
