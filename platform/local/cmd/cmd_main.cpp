// SPDX-License-Identifier: MIT
// utilbd-cmd: runs a batch file as the Windows command interpreter would, for the stand-in; with
// the program's ODBC adapter chosen, its OSQL and SQLCMD lines reach the program's server.
#include <QProcessEnvironment>
#include <QString>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "common/code_page.h"
#include "platform/local/client/osql_client.h"
#include "platform/local/cmd/batch_file.h"
#include "platform/local/cmd/batch_runner.h"
#include "platform/local/cmd/cmd_arguments.h"
#include "platform/os/console_text.h"
#include "platform/os/oem_code_page.h"
#include "platform/os/program_arguments.h"
#include "utilbd_version.h"

#ifdef _WIN32
#include <windows.h>

#include <conio.h>
#else
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>

#include "platform/os/native.h"
#include "platform/settings/server_settings.h"
#include "platform/settings/stored_settings.h"
#include "platform/sql/osql_over_odbc.h"
#endif

namespace {

std::optional<std::string> Variable(const std::string& name) {
  const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  const QString wanted = QString::fromStdString(name);
  for (const QString& key : environment.keys()) {
    if (key.compare(wanted, Qt::CaseInsensitive) == 0) return environment.value(key).toStdString();
  }
  return std::nullopt;
}

#ifndef _WIN32
// A trusted line logs in with the program's own connection login, its password read from the
// credential store now.
platform::sql::SqlLogin ConnectionLogin(const std::optional<std::string>& login) {
  if (!login || login->empty()) {
    throw std::runtime_error(
        "Este computador não tem uma identidade do Windows que o servidor conheça: configure o "
        "login de conexão com o comando: utilbd-config set connection-login NOME");
  }
  // The credential store answers inside a Qt application only.
  static int argc = 1;
  static char name[] = "utilbd-cmd";
  static char* argv[] = {name, nullptr};
  static const QCoreApplication application(argc, argv);
  std::optional<std::string> password;
  try {
    password = platform::settings::StoredSettings().ConnectionPassword();
  } catch (const std::exception& error) {
    throw std::runtime_error("A senha do login de conexão " + *login +
                             " não pôde ser lida: " + error.what());
  }
  if (!password) {
    throw std::runtime_error("A senha do login de conexão " + *login +
                             " não está configurada. Configure-a com o comando: "
                             "utilbd-config set connection-password");
  }
  return {*login, *password};
}

// With the ODBC adapter, the server and the driver the program's connection uses.
std::optional<platform::sql::OdbcClientTarget> ProgramsOdbcServer() {
  const platform::settings::ServerSettings server = platform::settings::ReadServerSettings();
  if (server.adapter != "odbc") return std::nullopt;
  const std::string computer = platform::os::native::ComputerName();
  return platform::sql::OdbcClientTarget{
      server.odbcDriver, computer.empty() ? "localhost" : computer,
      [login = server.connectionLogin] { return ConnectionLogin(login); }};
}
#endif

// In this process, so that no password expanded into the line shows among a process's
// arguments: the stand-in's client, or with the ODBC adapter the client over ODBC.
int RunClient(const std::vector<std::string>& arguments) {
#ifndef _WIN32
  static const std::optional<platform::sql::OdbcClientTarget> odbc = ProgramsOdbcServer();
  if (odbc) {
    return platform::sql::RunOsqlOverOdbc(arguments, *odbc, platform::os::ConsoleOut(),
                                          platform::os::ConsoleErr());
  }
#endif
  return platform::local::RunOsqlClient(arguments, platform::os::ConsoleOut(),
                                        platform::os::ConsoleErr());
}

#ifdef _WIN32
// Only a console can give a key: _isatty is also true for NUL, and _getch would then read the
// console behind the redirection.
void WaitForKey() {
  DWORD mode = 0;
  if (::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode)) _getch();
}
#else
// One key, without waiting for Enter; with no terminal there is nobody to press it.
void WaitForKey() {
  if (!isatty(STDIN_FILENO)) return;
  termios saved{};
  tcgetattr(STDIN_FILENO, &saved);
  termios raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  char key = 0;
  [[maybe_unused]] const auto read = ::read(STDIN_FILENO, &key, 1);
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}
#endif

// The interpreter reads a batch file in the console's code page, not the ANSI one.
std::string DecodedScript(const std::string& bytes) {
  return common::CodePage::Numbered(platform::os::OemCodePage()).Decode(bytes);
}

int RunBatchFile(const std::vector<std::string>& batchArguments) {
  try {
    const std::string text = DecodedScript(platform::local::ReadBatchFile(batchArguments.front()));
    const platform::local::BatchHost host{Variable,
                                          RunClient,
                                          WaitForKey,
                                          platform::os::ConsoleOut(),
                                          platform::os::ConsoleErr(),
                                          std::filesystem::current_path().string()};
    return platform::local::RunBatchText(text, batchArguments, host);
  } catch (const std::exception& error) {
    platform::os::ConsoleOut().flush();
    platform::os::ConsoleErr() << error.what() << "\n";
    return 1;
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  using platform::local::CmdRequest;
  const platform::local::CmdCommandLine line =
      platform::local::ReadCmdArguments(platform::os::ProgramArguments(argc, argv));
  switch (line.request) {
    case CmdRequest::kShowHelp:
      platform::os::ConsoleOut() << platform::local::kCmdHelp;
      return 0;
    case CmdRequest::kShowVersion:
      platform::os::ConsoleOut() << "utilbd-cmd " << UTILBD_VERSION << "\n";
      return 0;
    case CmdRequest::kUsageError:
      platform::os::ConsoleErr() << line.complaint << "\n" << platform::local::kCmdUsage;
      return 2;
    case CmdRequest::kRunBatch:
      break;
  }
  return RunBatchFile(line.batchArguments);
}
