// utilbd-cmd: runs a batch file as the Windows command interpreter would, for the stand-in.
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "common/windows_1252.h"
#include "platform/local/cmd/batch_runner.h"
#include "platform/os/utf8_path.h"

#ifdef _WIN32
#include <windows.h>

#include <conio.h>
#else
#include <termios.h>
#include <unistd.h>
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

int RunClient(const std::vector<std::string>& arguments) {
  const QString client = QDir(QCoreApplication::applicationDirPath()).filePath(u"utilbd-osql"_qs);
  QStringList list;
  for (const std::string& argument : arguments) list << QString::fromStdString(argument);
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.setInputChannelMode(QProcess::ForwardedInputChannel);
  process.start(client, list);
  if (!process.waitForStarted(-1)) {
    std::cerr << "'OSQL' não é reconhecido como um comando interno\n"
                 "ou externo, um programa operável ou um arquivo em lotes.\n";
    return 1;
  }
  process.waitForFinished(-1);
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : 1;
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

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication application(argc, argv);
  // Qt reads the wide command line on Windows, where argv holds the lossy ANSI code page.
  std::vector<std::string> arguments;
  for (const QString& argument : QCoreApplication::arguments()) {
    arguments.push_back(argument.toStdString());
  }
  if (arguments.size() < 2) {
    std::cerr << "uso: utilbd-cmd ARQUIVO.bat [argumentos]\n";
    return EXIT_FAILURE;
  }
  std::ifstream file(platform::os::Utf8Path(arguments[1]), std::ios::binary);
  if (!file) {
    std::cerr << "O sistema não pode encontrar o arquivo especificado.\n";
    return EXIT_FAILURE;
  }
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const platform::local::BatchHost host{Variable,   RunClient,
                                        WaitForKey, std::cout,
                                        std::cerr,  std::filesystem::current_path().string()};
  return platform::local::RunBatchText(
      common::Windows1252ToUtf8(bytes),
      std::vector<std::string>(arguments.begin() + 1, arguments.end()), host);
}
