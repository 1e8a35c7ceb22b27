// SPDX-License-Identifier: MIT
#include "tool_run.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

namespace test {

// Starts the program with the system environment plus the given pairs, hands it the whole input,
// waits for its end and returns the exit code with both output streams merged into one text.
ToolResult RunTool(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& input,
                   const std::vector<std::pair<std::string, std::string>>& environment) {
  QStringList list;
  for (const std::string& argument : arguments) list << QString::fromStdString(argument);
  QProcess process;
  QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
  for (const auto& [name, value] : environment) {
    variables.insert(QString::fromStdString(name), QString::fromStdString(value));
  }
  process.setProcessEnvironment(variables);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(QString::fromStdString(program), list);
  process.write(input.data(), static_cast<qint64>(input.size()));
  // Gives the tool its end of input once the bytes are written; one that reads to the end would
  // otherwise wait until the timeout.
  process.closeWriteChannel();
  ToolResult result;
  if (!process.waitForFinished(30000)) {
    ADD_FAILURE() << program << " did not finish";
    process.kill();
    process.waitForFinished();
  }
  // After a crash the exit code means nothing, so -1 stands for it.
  result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  result.out = process.readAll().toStdString();
  return result;
}

}  // namespace test
