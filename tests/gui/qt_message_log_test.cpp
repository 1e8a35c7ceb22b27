// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <QtGlobal>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/os/utf8_path.h"
#include "platform/qt/qt_message_log.h"

namespace {

// Checks that Qt's diagnostics land in the log file and leave stderr empty. LogText reads that
// file whole and gives an empty string when it cannot be opened.
std::string LogText() {
  std::ifstream file(platform::os::Utf8Path(platform::qt::QtMessageLogPath()), std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Started from a console, the program would otherwise print Qt's warnings after its prompt.
TEST(QtMessageLog, QtsDiagnosticsGoToTheLogAndNotToTheConsole) {
  // Lines left by an earlier run could otherwise satisfy the searches below.
  std::filesystem::remove(platform::os::Utf8Path(platform::qt::QtMessageLogPath()));
  platform::qt::SendQtMessagesToLog();
  testing::internal::CaptureStderr();
  qWarning("Aviso de teste %d", 42);
  qCritical("Erro de teste");
  const std::string console = testing::internal::GetCapturedStderr();
  // Puts Qt's default handler back for whatever runs later in this process.
  qInstallMessageHandler(nullptr);
  EXPECT_EQ(console, "");
  const std::string log = LogText();
  EXPECT_NE(log.find(" warning default: Aviso de teste 42"), std::string::npos) << log;
  EXPECT_NE(log.find(" critical default: Erro de teste"), std::string::npos) << log;
}

}  // namespace
