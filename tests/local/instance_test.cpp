// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "platform/local/engine/local_server.h"
#include "platform/local/storage/instance.h"
#include "platform/local/storage/server_error.h"
#include "storage_fixture.h"
#include "temporary_instance.h"

#ifdef _WIN32
#include <QString>
#include <QtGlobal>

#include "program_files_registry.h"
#endif

namespace {

using platform::local::ResolveServerPath;

#ifdef _WIN32
// A path built from a plain char string is read in the system's code page on Windows. Going
// through char8_t has the bytes taken as UTF-8, which the accented names in the table below need.
std::filesystem::path Utf8(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// Names under the registry's 32-bit program-files folder move into an instance of its own.
TEST(InstanceTest, ServerPathsBecomeFilesOfThisMachine) {
  // Sets the registry's folder for the length of the test, so the results don't depend on how this
  // machine is set up.
  const test::ScopedProgramFilesDir registry(L"C:\\Program Files (x86)");
  const std::filesystem::path instance = "C:\\srv\\inst";
  // The match with the registry's folder ignores case but covers whole folder names: "Program
  // Files (x86)2" merely begins alike and stays where it is. A path with a drive or a share is
  // otherwise kept, with its slashes turned, while one without either is placed under the
  // instance.
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Cópias\\Área de Trabalho\\cópia.bak", "C:\\Cópias\\Área de Trabalho\\cópia.bak"},
      {"d:/copias\\v.bak", "d:\\copias\\v.bak"},
      {"\\\\caixa01\\copias\\v.bak", "\\\\caixa01\\copias\\v.bak"},
      {"C:\\Program Files (x86)\\Microsoft SQL Server\\MSSQL\\Data\\V.mdf",
       "C:\\srv\\inst\\Program Files\\Microsoft SQL Server\\MSSQL\\Data\\V.mdf"},
      {"c:\\PROGRAM FILES (X86)\\Microsoft SQL Server\\MSSQL\\Data\\V.LDF",
       "C:\\srv\\inst\\Program Files\\Microsoft SQL Server\\MSSQL\\Data\\V.LDF"},
      {"C:\\Program Files (x86)2\\V.mdf", "C:\\Program Files (x86)2\\V.mdf"},
      {"C:\\Program Files\\V.mdf", "C:\\Program Files\\V.mdf"},
      {"\\Microsoft SQL Server\\MSSQL\\Data\\V.mdf",
       "C:\\srv\\inst\\Microsoft SQL Server\\MSSQL\\Data\\V.mdf"},
      {"v.bak", "C:\\srv\\inst\\v.bak"},
      {"copias\\..\\v.bak", "C:\\srv\\inst\\v.bak"},
  };
  for (const auto& [given, expected] : cases) {
    EXPECT_EQ(ResolveServerPath(instance, given), Utf8(expected)) << given;
  }
}

// The machine's own instance is the server whose data folder the registry's folder holds.
TEST(InstanceTest, OnlyTheMachinesOwnInstanceKeepsItsDataUnderTheRegistrysFolder) {
  const test::ScopedProgramFilesDir registry(L"C:\\Program Files (x86)");
  // A null value removes the variable for this scope, so that DefaultInstanceFolder falls back to
  // the machine's own instance.
  test::ScopedVariable unset("UTILBD_INSTANCE", nullptr);
  const auto own = platform::local::DefaultInstanceFolder();
  const std::filesystem::path programFiles =
      qEnvironmentVariable("ProgramFiles(x86)").toStdWString();
  const auto data = programFiles / "Microsoft SQL Server" / "MSSQL" / "Data";
  EXPECT_EQ(platform::local::DataFolder(own), data);
  // For the machine's own instance the path is left as given, where another instance would have it
  // moved under its own folder.
  EXPECT_EQ(ResolveServerPath(own, (data / "V.mdf").string()), data / "V.mdf");
  EXPECT_EQ(platform::local::ProgramFilesFolder("C:\\outra"),
            std::filesystem::path("C:\\outra\\Program Files"));
  // Once the variable names a folder, the default instance is an ordinary one, and its program
  // files lie inside it again.
  test::ScopedVariable named("UTILBD_INSTANCE", "C:\\outra");
  EXPECT_EQ(platform::local::ProgramFilesFolder(platform::local::DefaultInstanceFolder()),
            std::filesystem::path("C:\\outra\\Program Files"));
}
#else
TEST(InstanceTest, ServerPathsBecomeFilesOfThisMachine) {
  const std::filesystem::path instance = "/srv/inst";
  // A drive letter becomes a folder with its case kept, so "d:/copias\v.bak" ends in
  // d/copias/v.bak, and the machine name of a share becomes a folder as well. Paths that start
  // with a slash are already of this machine and only have their backslashes turned. The ".." is
  // resolved, leaving no trace of "copias".
  const std::pair<const char*, const char*> cases[] = {
      {"/tmp/a b/VENDAS.bak", "/tmp/a b/VENDAS.bak"},
      {"/x/y\\z", "/x/y/z"},
      {"C:\\Program Files\\Microsoft SQL Server\\MSSQL\\Data\\V.mdf",
       "/srv/inst/C/Program Files/Microsoft SQL Server/MSSQL/Data/V.mdf"},
      {"d:/copias\\v.bak", "/srv/inst/d/copias/v.bak"},
      {"\\Microsoft SQL Server\\MSSQL\\Data\\V.mdf",
       "/srv/inst/Microsoft SQL Server/MSSQL/Data/V.mdf"},
      {"\\\\caixa01\\copias\\v.bak", "/srv/inst/caixa01/copias/v.bak"},
      {"v.bak", "/srv/inst/v.bak"},
      {"copias\\..\\v.bak", "/srv/inst/v.bak"},
  };
  for (const auto& [given, expected] : cases) {
    EXPECT_EQ(ResolveServerPath(instance, given), std::filesystem::path(expected)) << given;
  }
}
#endif

TEST(InstanceTest, DefaultFolderFollowsTheEnvironment) {
  {
    // In a block of its own so that this setting is undone before the variable is cleared below;
    // the two changes to the same variable don't overlap.
    test::ScopedVariable folder("UTILBD_INSTANCE", "/srv/outra");
    EXPECT_EQ(platform::local::DefaultInstanceFolder(), std::filesystem::path("/srv/outra"));
  }
  test::ScopedVariable unset("UTILBD_INSTANCE", nullptr);
  const auto folder = platform::local::DefaultInstanceFolder();
  // Only the end of the default path is fixed here, since what comes before it depends on the user
  // and the system.
  EXPECT_TRUE(folder.is_absolute()) << folder;
  EXPECT_EQ(folder.filename(), "instance");
  EXPECT_EQ(folder.parent_path().filename(), "utilbd");
  EXPECT_EQ(platform::local::ProgramFilesFolder("/srv/i"),
            std::filesystem::path("/srv/i/Program Files"));
}

TEST(InstanceTest, SaHasAnEmptyPasswordUnlessOneWasGivenAtCreation) {
  {
    // Has to come before the instance: the password is read from the environment when the instance
    // is created, and one set on the test machine would change the outcome.
    test::ScopedVariable none("UTILBD_SA_PASSWORD", nullptr);
    test::TemporaryInstance instance;
    // CheckLogin returns the login's default database and throws when it refuses, so a successful
    // login is seen by its result.
    EXPECT_EQ(instance.Server().CheckLogin("SA", ""), "master");
    for (const char* password : {"sa", "admin"}) {
      EXPECT_THROW(instance.Server().CheckLogin("SA", password), platform::local::ServerError)
          << password;
    }
  }
  test::ScopedVariable given("UTILBD_SA_PASSWORD", "S3nha!");
  test::TemporaryInstance instance;
  EXPECT_EQ(instance.Server().CheckLogin("SA", "S3nha!"), "master");
  // Only the first letter of the password differs, which shows that its case counts. The login
  // name is accepted in either case, as "SA" above and "sa" in the scripts.
  EXPECT_THROW(instance.Server().CheckLogin("sa", "s3nha!"), platform::local::ServerError);
}

TEST(InstanceTest, AnInstanceIsCreatedOnceAndKeptOnReopening) {
  test::TemporaryInstance instance;
  // A new instance comes with estoque. Dropping it leaves a mark by which reopening can be told
  // from creating the instance anew, which would bring it back.
  instance.Run("DROP DATABASE estoque");
  platform::local::LocalServer reopened(instance.Folder());
  // DatabaseName gives the stored spelling for a name in any case, and throws for one that doesn't
  // exist.
  EXPECT_EQ(reopened.DatabaseName("vendas"), "Vendas");
  EXPECT_THROW(reopened.DatabaseName("estoque"), platform::local::ServerError);
  EXPECT_EQ(reopened.DatabaseName("MSDB"), "msdb");
}

}  // namespace
