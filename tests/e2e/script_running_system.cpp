// SPDX-License-Identifier: MIT
#include "script_running_system.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include "console_bytes.h"
#include "platform/local/offered_clients.h"
#include "platform/local/storage/instance.h"

namespace e2e {

// Runs each script the program launches as a real child process and waits for it, so a test can
// check its effects straight afterwards. Tests set the public hooks and overrides before the
// launch; LaunchScript layers them over the inherited environment. Paths pile up in `launched`,
// while `output` and `exitCode` describe the latest run alone.
ScriptRunningSystem::ScriptRunningSystem(std::filesystem::path executableFolder,
                                         std::filesystem::path instance)
    : executableFolder_(std::move(executableFolder)),
      instance_(std::move(instance)),
      os_(platform::local::ProgramFilesFolder(instance_).string()) {}

// On Windows the real interpreter runs them, finding on the PATH what is offered here.
bool ScriptRunningSystem::OffersClient(const std::string& command) {
  return platform::local::StandInOffersClient(command);
}

void ScriptRunningSystem::LaunchScript(const std::string& path,
                                       const platform::Environment& environment,
                                       const std::string& workingFolder) {
  // Recorded before the hook runs, so `beforeRun` can already find the path here. The environment
  // is read after it, so variables the hook sets in this process reach the script too.
  launched.push_back(path);
  if (beforeRun) beforeRun();
  QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
  variables.insert(QStringLiteral("UTILBD_INSTANCE"),
                   QString::fromStdU16String(instance_.u16string()));
  // Later inserts replace earlier ones: for a name in both, the value of `interpreterEnvironment`
  // wins over the caller's.
  for (const auto& variablesOf : {environment, interpreterEnvironment}) {
    for (const auto& [name, value] : variablesOf) {
      variables.insert(QString::fromStdString(name), QString::fromStdString(value));
    }
  }
  QProcess process;
  process.setProcessEnvironment(variables);
  process.setProcessChannelMode(QProcess::MergedChannels);
  // A command that reads input gets end of file instead of waiting on the test's terminal.
  process.setStandardInputFile(QProcess::nullDevice());
  if (!workingFolder.empty()) process.setWorkingDirectory(QString::fromStdString(workingFolder));
#ifdef _WIN32
  // The system's own command interpreter, finding the stand-in's client as OSQL and SQLCMD on
  // the PATH, those that the test offers.
  QString searchPath = variables.value(QStringLiteral("PATH"));
  // Each folder goes in front, so the osql one ends up ahead of sqlcmd's, and `clientFolder` ahead
  // of both.
  for (const char* client : {"sqlcmd", "osql"}) {
    if (!OffersClient(client)) continue;
    searchPath = QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + u'/' +
                                          QLatin1String(client)) +
                 u';' + searchPath;
  }
  if (clientFolder) {
    searchPath = QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + u'/' +
                                          QString::fromStdString(*clientFolder)) +
                 u';' + searchPath;
  }
  variables.insert(QStringLiteral("PATH"), searchPath);
  // QProcess holds its own copy of the environment, so the new PATH must be handed over again.
  process.setProcessEnvironment(variables);
  process.start(variables.value(QStringLiteral("COMSPEC"), QStringLiteral("cmd.exe")),
                {QStringLiteral("/c"), QString::fromStdString(path)});
#else
  process.start(QString::fromStdString(interpreter.value_or(UTILBD_CMD_PATH)),
                {QString::fromStdString(path)});
#endif
  process.waitForFinished(60000);
  // With the channels merged, this holds error text as well as normal output.
  output = test::FromConsoleBytes(process.readAll().toStdString());
  exitCode = process.exitCode();
}

}  // namespace e2e
