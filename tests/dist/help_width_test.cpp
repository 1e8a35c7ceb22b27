// SPDX-License-Identifier: MIT
// Every tool's --help as a console shows it: no line wider than the console's 80 columns, so
// that none wraps in the middle of a word. A line of exactly 80 would leave an empty line
// behind it in a Windows console, so 79 is the most.
#include <gtest/gtest.h>
#include <QtCore/QProcess>
#include <QtCore/QString>

#include <sstream>
#include <string>

#include "common/utf8.h"
#include "console_bytes.h"

namespace {

constexpr std::size_t kMostColumns = 79;

std::size_t Columns(const std::string& utf8) {
  return common::DecodeUtf8(utf8).size();
}

std::string Help(const char* program) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(QString::fromUtf8(program), {QStringLiteral("--help")});
  if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
  return test::FromConsoleBytes(process.readAll().toStdString());
}

TEST(HelpWidth, EveryToolsHelpFitsAnEightyColumnConsole) {
  for (const char* program : {UTILBD_HELP_PROGRAMS}) {
    const std::string help = Help(program);
    ASSERT_FALSE(help.empty()) << program;
    std::istringstream lines(help);
    std::string line;
    while (std::getline(lines, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      EXPECT_LE(Columns(line), kMostColumns) << program << ": " << line;
    }
  }
}

// The folders a tool's help names are those of the platform it runs on.
TEST(HelpWidth, EachToolsHelpNamesItsPlatformsPlaces) {
  struct Case {
    const char* program;
    const char* place;
  };
#ifdef _WIN32
  const Case cases[] = {{UTILBD_SERVER_PATH, "%LOCALAPPDATA%\\utilbd\\instance"},
                        {UTILBD_OSQL_PATH, "%LOCALAPPDATA%\\utilbd\\instance"},
                        {UTILBD_BACKUP_PATH, "%LOCALAPPDATA%\\utilbd:"},
                        {UTILBD_BACKUP_PATH, "PASTA\\NOME_"}};
#else
  const Case cases[] = {{UTILBD_SERVER_PATH, "~/.local/share/utilbd/instance"},
                        {UTILBD_OSQL_PATH, "~/.local/share/utilbd/instance"},
                        {UTILBD_BACKUP_PATH, "~/.local/share/utilbd "},
                        {UTILBD_BACKUP_PATH, "PASTA/NOME_"}};
#endif
  for (const Case& c : cases) {
    const std::string help = Help(c.program);
    EXPECT_NE(help.find(c.place), std::string::npos) << c.program << "\n" << help;
  }
}

}  // namespace
