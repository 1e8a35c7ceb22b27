// SPDX-License-Identifier: MIT
// Where there is no registry, the program-files folder the program reports depends on its server.
#include <gtest/gtest.h>

#include "app/program_system.h"
#include "platform/local/storage/instance.h"

namespace {

TEST(ProgramSystem, TheStandInsProgramFilesFolderOnlyWhenTheStandInIsTheServer) {
  const std::string standIns =
      platform::local::ProgramFilesFolder(platform::local::DefaultInstanceFolder()).string();
  ASSERT_FALSE(standIns.empty());
  EXPECT_EQ(app::ProgramSystem("local").ProgramFilesDir(), standIns);
  EXPECT_EQ(app::ProgramSystem("odbc").ProgramFilesDir(), "");
}

}  // namespace
