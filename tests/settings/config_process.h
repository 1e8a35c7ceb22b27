// SPDX-License-Identifier: MIT
#pragma once

#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QStringList>

#include <string>

#include "console_bytes.h"

namespace platform::settings::testing_support {

struct ConfigRun {
  int exitCode = -1;
  std::string output;  // standard output and standard error together
};

// Runs the real utilbd-config with the arguments, the input bytes on a pipe, and the
// environment; its output read as a console shows it (console_bytes.h).
inline ConfigRun RunConfig(const QStringList& arguments, const std::string& input,
                           const QProcessEnvironment& environment) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(QStringLiteral(UTILBD_CONFIG_PATH), arguments);
  if (!process.waitForStarted()) return {};
  process.write(input.data(), static_cast<qint64>(input.size()));
  process.closeWriteChannel();
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) return {};
  QByteArray output = process.readAll();
#ifdef _WIN32
  // The console's line ends, read as the tests write them.
  output.replace("\r\n", "\n");
#endif
  return {process.exitCode(), test::FromConsoleBytes(output.toStdString())};
}

}  // namespace platform::settings::testing_support
