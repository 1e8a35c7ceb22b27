// SPDX-License-Identifier: MIT
// The Windows services on the real system: registry, computer name, executable path, launch,
// rename without replace and the scripts' code page.
#include <windows.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/os/native.h"
#include "platform/os/oem_code_page.h"
#include "platform/os/os_system.h"
#include "platform/os/rename_no_replace.h"
#include "platform/os/utf8_path.h"
#include "program_files_registry.h"

namespace platform::os {
namespace {

namespace fs = std::filesystem;

// Copies the UTF-8 bytes unchanged. path.string() would convert to the ANSI code page instead,
// which cannot hold every name.
std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// Binary mode keeps "\r\n" visible to the comparisons. A file that is missing or cannot be opened
// reads as an empty string, which the polling loop for the launched script relies on.
std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary stream closes at the end of the statement, so the file is complete before a test
// renames, links or runs it.
void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class NativeWindowsTest : public testing::Test {
 protected:
  // Goes through UTF-16, so the folder's name does not depend on the ANSI code page.
  fs::path Folder() const { return fs::path(folder_.path().toStdWString()); }

  QTemporaryDir folder_;
};

// The 32-bit view's value, as it stands or missing (a damaged registry, or Wine's); the 64-bit
// view names another folder.
TEST_F(NativeWindowsTest, ProgramFilesDirIsThe32BitRegistryValue) {
  {
    // The inner block ends this override before the next one begins, so the two never overlap.
    const test::ScopedProgramFilesDir present(L"D:\\Programas (x86)");
    EXPECT_EQ(native::ProgramFilesDir("/ignored"), "D:\\Programas (x86)");
    EXPECT_NE(native::ProgramFilesDir({}), qEnvironmentVariable("ProgramW6432").toStdString());
  }
  const test::ScopedProgramFilesDir missing(std::nullopt);
  // With no registry value the answer is empty; the folder passed in is not used as a fallback.
  EXPECT_EQ(native::ProgramFilesDir("/ignored"), "");
}

TEST_F(NativeWindowsTest, ComputerNameIsTheNetBiosName) {
  const std::string name = native::ComputerName();
  EXPECT_FALSE(name.empty());
  EXPECT_EQ(name, qEnvironmentVariable("COMPUTERNAME").toStdString());
}

TEST_F(NativeWindowsTest, ExecutablePathUsesBackslashesWithAndWithoutAnApplication) {
  OsSystem system("");
  // Must be asked before the lambda below creates the application, or both answers would come from
  // the same situation.
  const std::string without = system.ExecutablePath();
  int argc = 1;
  // Qt keeps references to argc and argv, so they are declared outside the lambda and outlive the
  // application.
  char name[] = "native_windows_test";
  char* argv[] = {name, nullptr};
  const std::string with = [&] {
    QCoreApplication application(argc, argv);
    return system.ExecutablePath();
  }();
  for (const std::string& path : {without, with}) {
    EXPECT_EQ(path.find('/'), std::string::npos) << path;
    EXPECT_TRUE(fs::is_regular_file(Utf8Path(path))) << path;
    EXPECT_TRUE(path.ends_with(".exe")) << path;
  }
  // Windows file names ignore case, and the two ways of asking may spell the same path
  // differently.
  EXPECT_EQ(
      QString::fromStdString(with).compare(QString::fromStdString(without), Qt::CaseInsensitive),
      0);
}

TEST_F(NativeWindowsTest, LaunchedScriptRunsWithTheVariablesWhichThenLeaveThisProcess) {
  const fs::path marker = Folder() / "marcador.txt";
  const fs::path script = Folder() / "lanca.bat";
  // No space stands before the redirection, because echo would write it to the marker after the
  // value.
  Write(script, "@echo %UTILBD_PROBE%> \"" + marker.string() + "\"\r\n@exit\r\n");
  native::LaunchScript({}, Utf8(script), {{"UTILBD_PROBE", "valor-7"}}, Utf8(Folder()));
  // Null means not set at all, which is stricter than empty.
  EXPECT_TRUE(qEnvironmentVariable("UTILBD_PROBE").isNull());

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Waits for the line feed rather than for the file, since the command interpreter creates the
  // marker before echo writes into it.
  while (Contents(marker).find('\n') == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  EXPECT_EQ(Contents(marker), "valor-7\r\n");
}

TEST_F(NativeWindowsTest, RenameNeverReplacesAndKeepsAccentedNames) {
  const fs::path from = Folder() / u8"cópia atual.bak";
  const fs::path to = Folder() / u8"Old_05_03_2004_cópia atual.bak";
  Write(from, "novo");
  RenameNoReplace(Utf8(from), Utf8(to));
  EXPECT_FALSE(fs::exists(from));
  EXPECT_EQ(Contents(to), "novo");

  // The first rename moved the source away, so it is written again with other text, which tells
  // the two files apart after the refused rename.
  Write(from, "outro");
  EXPECT_THROW(RenameNoReplace(Utf8(from), Utf8(to)), SystemError);
  EXPECT_EQ(Contents(from), "outro");
  EXPECT_EQ(Contents(to), "novo");
  EXPECT_THROW(RenameNoReplace(Utf8(Folder() / "falta.bak"), Utf8(to)), SystemError);
}

// tools/windows-test runs the suite with a Brazilian locale: ANSI 1252, OEM 850.
TEST_F(NativeWindowsTest, ScriptsAreInTheConsoleCodePageUnderAnAccentedName) {
  // The expected bytes below hold only under this locale, so a different one stops the test here.
  ASSERT_EQ(::GetACP(), 1252u);
  EXPECT_EQ(OemCodePage(), 850);
  OsSystem system("");
  EXPECT_EQ(system.ScriptCodePage(), 850);
  const fs::path script = Folder() / u8"Área de Trabalho" / "GeraCpa.bat";
  fs::create_directories(script.parent_path());
  system.WriteScript(Utf8(script), "OSQL -Q \"BACKUP DATABASE AÇAÍ TO DISK = 'C:\\Cópias'\"");
  // In code page 850, Ç is 80, Í is D6 and ó is A2. The literal is split after \x80 because a hex
  // escape takes in every hex digit that follows, and the next letter, A, is one.
  EXPECT_EQ(Contents(script),
            "OSQL -Q \"BACKUP DATABASE A\x80"
            "A\xd6 TO DISK = 'C:\\C\xa2pias'\"");
  EXPECT_TRUE(system.FileExists(Utf8(script)));
  EXPECT_FALSE(system.FileExists(Utf8(script.parent_path())));
  // Code page 850 has no euro sign, so the script is refused instead of written with a substitute.
  EXPECT_THROW(system.WriteScript(Utf8(script), "€"), SystemError);
}

// A script is a new file at its name: another name of a file, or a link, there is replaced and
// what it shared its bytes with, or pointed to, stays as it was.
TEST_F(NativeWindowsTest, ScriptsReplaceALinkAtTheirNameAndWriteNothingThrough) {
  OsSystem system("");
  const fs::path victim = Folder() / u8"catálogo.db";
  const fs::path script = Folder() / "ImportaBase.bat";
  // Names in a folder are distinct, so two entries that each match one of the two paths mean both
  // are there and no temporary file was left.
  const auto expectOnlyTheScriptAndTheVictim = [&] {
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(Folder())) {
      ++entries;
      EXPECT_TRUE(entry.path() == victim || entry.path() == script) << Utf8(entry.path());
    }
    EXPECT_EQ(entries, 2);
  };
  Write(victim, "dados de outro");
  // Both names now share the same bytes, so writing in place through the script's name would
  // change the victim.
  ASSERT_TRUE(::CreateHardLinkW(script.c_str(), victim.c_str(), nullptr));
  system.WriteScript(Utf8(script), "PAUSE\r\n");
  EXPECT_EQ(Contents(victim), "dados de outro");
  EXPECT_EQ(Contents(script), "PAUSE\r\n");
  expectOnlyTheScriptAndTheVictim();

  const fs::path folder = Folder() / "GeraCpa.bat";
  fs::create_directory(folder);
  EXPECT_THROW(system.WriteScript(Utf8(folder), "PAUSE\r\n"), SystemError);
  EXPECT_TRUE(fs::is_directory(folder));
  // Removed so that the last count finds two entries again.
  fs::remove(folder);

  fs::remove(script);
  constexpr DWORD kUnprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
  // Systems that refuse the link skip only the rest; the hard link and folder checks have already
  // run.
  if (!::CreateSymbolicLinkW(script.c_str(), victim.c_str(), kUnprivileged)) {
    GTEST_SKIP() << "this system makes no symbolic links: " << ::GetLastError();
  }
  system.WriteScript(Utf8(script), "PAUSE\r\n");
  EXPECT_EQ(Contents(victim), "dados de outro");
  // GetFileAttributesW describes the link itself, not its target. If the file were missing, the
  // call would return all bits set, and this check would fail as well.
  EXPECT_EQ(::GetFileAttributesW(script.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
  EXPECT_EQ(Contents(script), "PAUSE\r\n");
  expectOnlyTheScriptAndTheVictim();
}

}  // namespace
}  // namespace platform::os
