// SPDX-License-Identifier: MIT
// Where a script goes: beside the program when its folder takes new files, else in the user's
// own folder, where the console then starts.
#include <gtest/gtest.h>

#include "common/path.h"
#include "fake_system.h"
#include "scripts/script_writer.h"
#include "window_fixture.h"

namespace {

using platform::Answer;
using platform::Control;

// The fake's program and user folders: /opt/utilbd and /home/ana/.local/share/utilbd, or their
// Windows forms.
const std::string kProgramFolder = common::FolderOfPath(fakes::FakeSystem().executablePath);
const std::string kUserFolder = fakes::FakeSystem().userScriptFolder;
// The console keeps the program's current folder.
const std::string kCurrentFolder;

// One row of the table below: whether the program's folder refuses files, and where the script and
// its console must then end up.
struct LocationCase {
  const char* name;
  bool programFolderReadOnly;
  // Both folders are references to the constants above, not copies. A row must be built from
  // strings that live as long as the tests, since a temporary bound here would dangle.
  const std::string& scriptFolder;
  const std::string& workingFolder;
  // How often the user's folder is asked for. The 0 of the first row shows that a writable program
  // folder settles the matter alone.
  int userFolderRequests;
};

class ScriptLocationTest : public testing::TestWithParam<LocationCase> {};

TEST_P(ScriptLocationTest, WritesAndLaunchesTheScriptThere) {
  fakes::FakeSystem system;
  // In the first case the list stays empty, so the program's own folder takes the script.
  if (GetParam().programFolderReadOnly) system.readOnlyFolders = {kProgramFolder};
  const std::string script = GetParam().scriptFolder + common::kPathSeparator + "GeraCpa.bat";

  scripts::WriteAndLaunchScript(system, "PAUSE", "GeraCpa.bat", {{"OSQLPASSWORD", "pw"}});

  EXPECT_EQ(system.writtenScripts, std::vector<std::string>{script});
  // The writer ends the text with a line break of its own: "PAUSE" goes in and "PAUSE\r\n" is
  // stored.
  EXPECT_EQ(system.files.at(script), "PAUSE\r\n");
  // Asserted, because the lines below read launches[0] and would run past an empty list.
  ASSERT_EQ(system.launches.size(), 1u);
  EXPECT_EQ(system.launches[0].path, script);
  EXPECT_EQ(system.launches[0].workingFolder, GetParam().workingFolder);
  EXPECT_EQ(system.launches[0].environment, (platform::Environment{{"OSQLPASSWORD", "pw"}}));
  EXPECT_EQ(system.userScriptFolderRequests, GetParam().userFolderRequests);
}

// The user's folder is only made when the program's folder refuses the script.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptLocationTest,
    testing::Values(LocationCase{"BesideAWritableProgram", false, kProgramFolder, kCurrentFolder,
                                 0},
                    LocationCase{"ReadOnlyProgramFolder", true, kUserFolder, kUserFolder, 1}),
    [](const testing::TestParamInfo<LocationCase>& row) { return row.param.name; });

class ReadOnlyProgramFolderTest : public testing::Test {
 protected:
  // The folder is made read-only before the window starts, and the name is typed once the window
  // is running. The tests then need nothing but the click.
  ReadOnlyProgramFolderTest() {
    window.system.readOnlyFolders = {kProgramFolder};
    window.Start();
    window.view.Type(Control::cbbDatabase, "NOVA");
    window.dialogs.answers = {Answer::kYes};
  }

  fakes::WindowFixture window;
};

TEST_F(ReadOnlyProgramFolderTest, AnOperationWritesIntoTheUsersFolder) {
  window.form->btnBaseVaziaClick();

  const std::string script =
      window.system.userScriptFolder + common::kPathSeparator + "GeraBaseVazia.bat";
  ASSERT_EQ(window.system.writtenScripts, std::vector<std::string>{script});
  EXPECT_NE(window.system.files.at(script).find("CREATE DATABASE NOVA"), std::string::npos);
  ASSERT_EQ(window.system.launches.size(), 1u);
  EXPECT_EQ(window.system.launches[0].path, script);
  EXPECT_TRUE(window.application.TerminationRequested());
}

TEST_F(ReadOnlyProgramFolderTest, AUserFolderThatCannotBeMadeIsShownAndNothingRuns) {
  // Set after the constructor has started the window, so the failure meets the operation and not
  // the start-up.
  window.system.userScriptFolderFails = true;

  window.form->btnBaseVaziaClick();

  // The error must be the second message. The size is asserted because messages[1] is read next.
  ASSERT_EQ(window.dialogs.messages.size(), 2u);
  EXPECT_EQ(window.dialogs.messages[1].kind, platform::MessageKind::kError);
  EXPECT_NE(window.dialogs.messages[1].text.find(window.system.userScriptFolder),
            std::string::npos);
  EXPECT_TRUE(window.system.writtenScripts.empty());
  EXPECT_TRUE(window.system.launches.empty());
  // The program is asked to end after a failed write just as after a successful one.
  EXPECT_TRUE(window.application.TerminationRequested());
}

}  // namespace
