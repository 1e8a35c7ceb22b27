// SPDX-License-Identifier: MIT
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "platform/os/script_launch.h"

namespace platform::os {
namespace {

// Records its arguments, two variables, where its stdin comes from, its session and its working
// folder, then
// renames the record into place so that a reader never sees half of it.
const char* const kFakeRunner = R"(#!/bin/sh
out="$UTILBD_LAUNCH_RECORD"
{
  printf '%s\n' "$@"
  printf '%s\n' "$UTILBD_LAUNCH_VALUE"
  readlink /proc/self/fd/0
  awk '{ print $6 }' /proc/$$/stat
  pwd -P
} > "$out.part"
mv "$out.part" "$out"
)";

// Polls every 20 ms for at most 20 seconds, because the detached runner reports back through this
// file. A file that exists can be read at once: the runner renames it only when it is finished. If
// nothing appears in time the result is nullopt, which the caller reports as a runner that did not
// run.
std::optional<std::string> WaitForFile(const std::string& path) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (std::filesystem::exists(path)) {
      std::ifstream file(path);
      std::stringstream text;
      text << file.rdbuf();
      return text.str();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

// Puts an environment variable away for the test and back afterwards.
class UnsetVariable {
 public:
  explicit UnsetVariable(const char* name) : name_(name) {
    // The value is copied before unsetenv, which may invalidate the pointer getenv returned. A
    // variable that was not set leaves saved_ empty, and the destructor then sets nothing.
    if (const char* value = std::getenv(name)) saved_ = value;
    ::unsetenv(name);
  }
  ~UnsetVariable() {
    if (saved_) ::setenv(name_, saved_->c_str(), 1);
  }
  UnsetVariable(const UnsetVariable&) = delete;
  UnsetVariable& operator=(const UnsetVariable&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object; the test passes string
  // literals.
  const char* name_;
  std::optional<std::string> saved_;
};

// Empty: the console keeps this process's folder; otherwise it starts in the one given.
class DetachedLaunchTest : public testing::TestWithParam<bool> {};

TEST_P(DetachedLaunchTest, WithoutADisplayRunsTheRunnerWithoutAConsole) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // The runner reports its folder with pwd -P, which resolves symbolic links, so the expected path
  // is resolved too.
  const std::string ownFolder = std::filesystem::canonical(folder.path().toStdString()).string();
  const std::string workingFolder = GetParam() ? ownFolder : std::string();
  const std::string runner = folder.filePath(QStringLiteral("utilbd-cmd")).toStdString();
  std::ofstream(runner) << kFakeRunner;
  std::filesystem::permissions(runner, std::filesystem::perms::owner_all);
  const std::string record = folder.filePath(QStringLiteral("record.txt")).toStdString();
  const std::string script = folder.filePath(QStringLiteral("Gera Cpa.bat")).toStdString();
  const UnsetVariable display("DISPLAY");
  const UnsetVariable wayland("WAYLAND_DISPLAY");

  ASSERT_TRUE(LaunchWithRunner(
      runner, script,
      {{"UTILBD_LAUNCH_RECORD", record}, {"UTILBD_LAUNCH_VALUE", "senha com espaço; e \"aspas\""}},
      workingFolder));

  const std::optional<std::string> recorded = WaitForFile(record);
  ASSERT_TRUE(recorded) << "the runner did not run";
  std::istringstream lines(*recorded);
  std::string argument, value, input, session, startedIn;
  // These reads follow the order in which the runner prints. Its printf repeats the format for
  // each argument, so a second argument would shift every later line and fail the checks below.
  std::getline(lines, argument);
  std::getline(lines, value);
  std::getline(lines, input);
  std::getline(lines, session);
  std::getline(lines, startedIn);
  EXPECT_EQ(argument, script);
  EXPECT_EQ(value, "senha com espaço; e \"aspas\"");
  EXPECT_EQ(input, "/dev/null");
  // Field 6 of /proc/<pid>/stat is the session id, so a number other than this process's own shows
  // that the runner left the test's session.
  EXPECT_NE(session, std::to_string(::getsid(0)));
  EXPECT_EQ(std::getenv("UTILBD_LAUNCH_VALUE"), nullptr);
  // With no folder given, the runner must start where the test itself runs, not in the script's
  // folder.
  EXPECT_EQ(startedIn, GetParam()
                           ? ownFolder
                           : std::filesystem::canonical(std::filesystem::current_path()).string());
}

INSTANTIATE_TEST_SUITE_P(WorkingFolder, DetachedLaunchTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& row) {
                           return row.param ? "Given" : "Current";
                         });

}  // namespace
}  // namespace platform::os
