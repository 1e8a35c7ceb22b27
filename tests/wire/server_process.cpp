// SPDX-License-Identifier: MIT
#include "server_process.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QStringList>
#include <regex>

namespace test {

// Runs the server as a child process and collects its standard error in one growing log. The
// constructor blocks until the line that names the TCP port appears there and takes the port from
// it; when startup fails it records a test failure and the port stays 0. Log drains the pipe,
// WaitForLog polls through Log, and Stop picks up what was written last.
ServerProcess::ServerProcess(const std::string& instance, std::vector<std::string> arguments,
                             std::vector<std::pair<std::string, std::string>> environment) {
  QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
  variables.insert(QStringLiteral("UTILBD_INSTANCE"), QString::fromStdString(instance));
  // Inserted after the instance, so an entry given by the test replaces an inherited variable of
  // the same name, or even UTILBD_INSTANCE.
  for (const auto& [name, value] : environment) {
    variables.insert(QString::fromStdString(name), QString::fromStdString(value));
  }
  bool portGiven = false;
  for (const std::string& argument : arguments) portGiven = portGiven || argument == "--port";
  // Port 0 lets the system choose a free port, so the real number has to be read from the log.
  if (!portGiven) arguments.insert(arguments.end(), {"--port", "0"});
  QStringList list;
  for (const std::string& argument : arguments) list << QString::fromStdString(argument);
  process_.setProcessEnvironment(variables);
  process_.start(QStringLiteral(UTILBD_SERVER_PATH), list);
  process_.closeWriteChannel();
  if (!process_.waitForStarted(10000)) {
    ADD_FAILURE() << "utilbd-server did not start";
    return;
  }
  if (!WaitForLog("na porta TCP ")) {
    ADD_FAILURE() << "utilbd-server did not listen:\n" << log_;
    return;
  }
  std::smatch match;
  if (std::regex_search(log_, match, std::regex("na porta TCP ([0-9]+)"))) {
    port_ = static_cast<std::uint16_t>(std::stoi(match[1]));
  }
}

ServerProcess::~ServerProcess() {
  Stop();
}

bool ServerProcess::Running() {
  return process_.state() == QProcess::Running;
}

const std::string& ServerProcess::Log() {
  process_.waitForReadyRead(0);
  log_ += process_.readAllStandardError().toStdString();
  return log_;
}

bool ServerProcess::WaitForLog(const std::string& text, int timeoutMs, std::size_t from) {
  QDeadlineTimer deadline(timeoutMs);
  while (Log().find(text, from) == std::string::npos) {
    // Checked only after a search, so text that has already arrived counts even when the time is
    // up or the process has ended.
    if (deadline.hasExpired() || process_.state() != QProcess::Running) return false;
    process_.waitForReadyRead(50);
  }
  return true;
}

int ServerProcess::Stop() {
  // Makes a second call harmless, such as the destructor's after a test's own Stop.
  if (process_.state() == QProcess::NotRunning) return process_.exitCode();
#ifdef _WIN32
  // A console program under Wine takes no polite request to stop.
  process_.kill();
  process_.waitForFinished(10000);
#else
  process_.terminate();
  if (!process_.waitForFinished(10000)) {
    ADD_FAILURE() << "utilbd-server did not stop on SIGTERM";
    process_.kill();
    process_.waitForFinished();
  }
#endif
  log_ += process_.readAllStandardError().toStdString();
  return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

}  // namespace test
