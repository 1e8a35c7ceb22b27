// SPDX-License-Identifier: MIT
#include "platform/unattended/command_runner.h"

#include <QProcess>
#include <QStringList>

namespace platform::unattended {
namespace {

// Runs one program to its end, feeding it the input and collecting its merged output; this limit
// applies separately to starting and to finishing.
constexpr int kTimeLimitMs = 60'000;

}  // namespace

CommandResult ProcessRunner::Run(const std::string& program,
                                 const std::vector<std::string>& arguments,
                                 const std::string& input) {
  QStringList list;
  for (const std::string& argument : arguments) list << QString::fromStdString(argument);
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(QString::fromStdString(program), list);
  if (!process.waitForStarted(kTimeLimitMs)) return {};
  process.write(input.data(), static_cast<qint64>(input.size()));
  // Signals end of input; a program that reads its standard input to the end, such as "crontab -",
  // would otherwise keep waiting.
  process.closeWriteChannel();
  if (!process.waitForFinished(kTimeLimitMs)) {
    process.kill();
    process.waitForFinished();
    return {-1, process.readAll().toStdString()};
  }
  // A crash is mapped to -1, so callers can read a positive code as the program's own.
  const int exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return {exitCode, process.readAll().toStdString()};
}

}  // namespace platform::unattended
