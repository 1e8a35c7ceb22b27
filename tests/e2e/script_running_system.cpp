#include "script_running_system.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include "platform/local/offered_clients.h"
#include "platform/local/storage/instance.h"

namespace e2e {

ScriptRunningSystem::ScriptRunningSystem(std::filesystem::path executableFolder,
                                         std::filesystem::path instance)
    : executableFolder_(std::move(executableFolder)),
      instance_(std::move(instance)),
      os_(platform::local::ProgramFilesFolder(instance_).string(),
          platform::local::StandInOffersClient) {}

void ScriptRunningSystem::LaunchScript(const std::string& path,
                                       const platform::Environment& environment,
                                       const std::string& workingFolder) {
  launched.push_back(path);
  QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
  variables.insert(QStringLiteral("UTILBD_INSTANCE"),
                   QString::fromStdU16String(instance_.u16string()));
  for (const auto& [name, value] : environment) {
    variables.insert(QString::fromStdString(name), QString::fromStdString(value));
  }
  QProcess process;
  process.setProcessEnvironment(variables);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.setStandardInputFile(QProcess::nullDevice());
  if (!workingFolder.empty()) process.setWorkingDirectory(QString::fromStdString(workingFolder));
#ifdef _WIN32
  // The system's own command interpreter, which finds the stand-in's client as OSQL on the PATH
  // (the test main puts it there).
  process.start(variables.value(QStringLiteral("COMSPEC"), QStringLiteral("cmd.exe")),
                {QStringLiteral("/c"), QString::fromStdString(path)});
#else
  process.start(QStringLiteral(UTILBD_CMD_PATH), {QString::fromStdString(path)});
#endif
  process.waitForFinished(60000);
  output = process.readAll().toStdString();
  exitCode = process.exitCode();
}

}  // namespace e2e
