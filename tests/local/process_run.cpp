// SPDX-License-Identifier: MIT
#include "process_run.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include "console_bytes.h"

namespace test {

// Runs a child process synchronously through QProcess and collects its exit code and both output
// streams. RunProcess adds only the decoding of console bytes to what RunProcessBytes returns, so
// starting, waiting and failing are handled here alone. A failed run is reported to the current
// test and gives a default result: exit code -1 and no output.
ProcessResult RunProcessBytes(const std::string& program, const std::vector<std::string>& arguments,
                              const std::vector<std::pair<std::string, std::string>>& environment,
                              const std::string& workingFolder) {
  QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
  // Inserted over the inherited environment in order, so a later pair replaces an earlier one of
  // the same name.
  for (const auto& [name, value] : environment) {
    variables.insert(QString::fromStdString(name), QString::fromStdString(value));
  }
  QStringList list;
  for (const std::string& argument : arguments) list << QString::fromStdString(argument);
  QProcess process;
  process.setProcessEnvironment(variables);
  if (!workingFolder.empty()) process.setWorkingDirectory(QString::fromStdString(workingFolder));
  // Text mode reads the CR LF line ends of a Windows console program as "\n".
  process.start(QString::fromStdString(program), list, QIODevice::ReadWrite | QIODevice::Text);
  // A program that reads its input gets an end of file at once instead of waiting until the
  // timeout.
  process.closeWriteChannel();
  ProcessResult result;
  if (!process.waitForStarted(10000) || !process.waitForFinished(60000)) {
    ADD_FAILURE() << "could not run " << program;
    process.kill();
    process.waitForFinished();
    return result;
  }
  // exitCode() means something only after a normal exit; a crash is given as -1.
  result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  result.out = process.readAllStandardOutput().toStdString();
  result.err = process.readAllStandardError().toStdString();
  return result;
}

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::pair<std::string, std::string>>& environment,
                         const std::string& workingFolder) {
  ProcessResult result = RunProcessBytes(program, arguments, environment, workingFolder);
  result.out = FromConsoleBytes(result.out);
  result.err = FromConsoleBytes(result.err);
  return result;
}

}  // namespace test
