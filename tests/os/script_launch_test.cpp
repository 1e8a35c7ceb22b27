// SPDX-License-Identifier: MIT
#include "platform/os/script_launch.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace platform::os {
namespace {

// Checks which command ChooseLaunchCommand picks to run a script, with one table row per
// environment. Each row's environment goes to the function with the same runner and script, and
// IsFakeExecutable answers for the disk, so the outcome doesn't depend on the terminals installed
// on the machine. The expected command is either a terminal given -e, the runner and the script,
// or the runner itself with the script as its argument.
struct ChoiceCase {
  const char* name;
  LaunchEnvironment environment;
  LaunchCommand expected;
};

// The bare "xterm" and "/xterm" are bait for the EmptyPathEntries row: joining an empty folder
// with the name would give one of them, and a terminal would wrongly be found.
const std::set<std::string> kExecutables{"/usr/bin/xterm",
                                         "/usr/bin/x-terminal-emulator",
                                         "/opt/kitty/bin/kitty",
                                         "/home/u/bin/myterm",
                                         "/opt/only/xterm",
                                         "xterm",
                                         "/xterm"};

bool IsFakeExecutable(const std::string& path) {
  return kExecutables.contains(path);
}

const char* const kRunner = "/app/utilbd-cmd";
const char* const kScript = "/app/Gera Cpa.bat";

LaunchCommand InTerminal(const char* terminal) {
  return {terminal, {"-e", kRunner, kScript}};
}

const LaunchCommand kWithoutConsole{kRunner, {kScript}};

class ChooseLaunchCommandTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(ChooseLaunchCommandTest, Chooses) {
  EXPECT_EQ(ChooseLaunchCommand(kRunner, kScript, GetParam().environment, IsFakeExecutable),
            GetParam().expected);
}

// /usr/bin holds both x-terminal-emulator and xterm, so the rows that fall back there also fix
// which comes first. In XtermLast the folder ends in a slash and the expected path still has a
// single one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChooseLaunchCommandTest,
    testing::Values(
        ChoiceCase{"UsersTerminalFirst",
                   {":0", "", "kitty", "/usr/bin:/opt/kitty/bin"},
                   InTerminal("/opt/kitty/bin/kitty")},
        ChoiceCase{"UsersTerminalAsAPath",
                   {":0", "", "/home/u/bin/myterm", "/usr/bin"},
                   InTerminal("/home/u/bin/myterm")},
        ChoiceCase{"MissingUsersTerminal",
                   {":0", "", "nosuchterm", "/usr/bin"},
                   InTerminal("/usr/bin/x-terminal-emulator")},
        ChoiceCase{"XtermLast", {":0", "", "", "/opt/only/"}, InTerminal("/opt/only/xterm")},
        ChoiceCase{"WaylandCounts",
                   {"", "wayland-0", "", "/usr/bin"},
                   InTerminal("/usr/bin/x-terminal-emulator")},
        ChoiceCase{"NoDisplay", {"", "", "kitty", "/usr/bin:/opt/kitty/bin"}, kWithoutConsole},
        ChoiceCase{"NoTerminalFound", {":0", "", "kitty", "/nowhere"}, kWithoutConsole},
        // An empty PATH entry would mean the current folder: it is not searched.
        ChoiceCase{"EmptyPathEntries", {":0", "", "", "::"}, kWithoutConsole}),
    [](const testing::TestParamInfo<ChoiceCase>& row) { return row.param.name; });

}  // namespace
}  // namespace platform::os
