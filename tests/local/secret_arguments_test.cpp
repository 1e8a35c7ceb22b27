// SPDX-License-Identifier: MIT
// No password expanded into a script line shows among any process's arguments while the
// script runs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>
#include <fstream>

#include "platform/local/engine/local_server.h"
#include "temporary_instance.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kLoginPassword = "Oculta#7Qx";

// A process that ends while it is read gives what was read so far.
std::string ReadWhole(const fs::path& file) {
  std::string text;
  const int descriptor = open(file.c_str(), O_RDONLY);
  if (descriptor < 0) return text;
  char piece[4096];
  for (ssize_t count; (count = read(descriptor, piece, sizeof piece)) > 0;) {
    text.append(piece, static_cast<std::size_t>(count));
  }
  close(descriptor);
  return text;
}

// The arguments of every process visible now, each process's joined into one text.
std::vector<std::string> AllCommandLines() {
  std::vector<std::string> lines;
  std::error_code error;
  // Processes come and go while the folder is read: errors are not failures here.
  for (fs::directory_iterator entry("/proc", error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    lines.push_back(ReadWhole(entry->path() / "cmdline"));
  }
  return lines;
}

// The empty-database script's login line, then many quick lines that also carry the password,
// so that the script runs long enough to be watched.
std::string ScriptCreatingTheLogin() {
  std::string script =
      "@OSQL -E -Q \"SP_ADDLOGIN \"VELMORA\", \"%UTILBD_LOGIN_PASSWORD%\", \"estoque\", "
      "\"BRAZILIAN\"\"\r\n";
  for (int i = 0; i < 500; ++i) {
    script += "@OSQL -E -Q \"EXEC SP_DROPDEVICE '%UTILBD_LOGIN_PASSWORD%'\"\r\n";
  }
  // The last program's exit code is the runner's: this one succeeds.
  return script + "@OSQL -E -Q \"CREATE DATABASE FIM\"\r\nPAUSE\r\n";
}

TEST(SecretArgumentsTest, TheLoginPasswordNeverReachesAProcessCommandLine) {
  if (!fs::exists("/proc/self/cmdline")) GTEST_SKIP() << "no /proc to read arguments from";
  test::TemporaryFolder folder;
  const fs::path script = folder.Path() / "GeraBaseVazia.bat";
  std::ofstream(script, std::ios::binary) << ScriptCreatingTheLogin();
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("UTILBD_INSTANCE"),
                     QString::fromStdString((folder.Path() / "server").string()));
  environment.insert(QStringLiteral("UTILBD_LOGIN_PASSWORD"), QString::fromLatin1(kLoginPassword));
  QProcess runner;
  runner.setProcessEnvironment(environment);
  runner.setStandardOutputFile(QProcess::nullDevice());
  runner.setStandardErrorFile(QProcess::nullDevice());
  runner.start(QStringLiteral(UTILBD_CMD_PATH), {QString::fromStdString(script.string())});
  ASSERT_TRUE(runner.waitForStarted());

  bool sawTheRunner = false;
  std::vector<std::string> leaks;
  while (runner.state() != QProcess::NotRunning) {
    for (const std::string& line : AllCommandLines()) {
      if (line.find(script.string()) != std::string::npos) sawTheRunner = true;
      if (line.find(kLoginPassword) != std::string::npos) leaks.push_back(line);
    }
    runner.waitForFinished(0);
  }
  ASSERT_EQ(runner.exitCode(), 0);
  EXPECT_TRUE(sawTheRunner) << "the script ended before it could be watched";
  EXPECT_TRUE(leaks.empty()) << leaks.size() << " times, as in: " << leaks.front();
  platform::local::LocalServer server(folder.Path() / "server");
  EXPECT_NO_THROW(server.CheckLogin("VELMORA", kLoginPassword));
}

}  // namespace
