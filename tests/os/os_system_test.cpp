// SPDX-License-Identifier: MIT
#include "platform/os/os_system.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/os/oem_code_page.h"
#include "platform/os/rename_no_replace.h"

namespace platform::os {
namespace {

using testing::AllOf;
using testing::HasSubstr;

// Binary mode keeps the script's line ends and code page bytes as they are. A file that cannot be
// opened reads as empty.
std::string ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class OsSystemTest : public testing::Test {
 protected:
  // A fatal failure here keeps the test body from running without a folder.
  void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

  // Names are UTF-8 literals, some with accents, and are decoded as such before they join the
  // folder's path.
  std::string PathOf(const char* name) const {
    return folder_.filePath(QString::fromUtf8(name)).toStdString();
  }

  QTemporaryDir folder_;
  OsSystem system_{"/opt/stand-in/Program Files"};
};

using RenameFunction = void (*)(OsSystem&, const std::string&, const std::string&);

// The parameter is the rename operation itself, so each test below runs once for every
// implementation and must hold for all of them alike.
class RenameTest : public OsSystemTest, public testing::WithParamInterface<RenameFunction> {
 protected:
  void Rename(const std::string& from, const std::string& to) { GetParam()(system_, from, to); }
};

TEST_P(RenameTest, RenamesAFile) {
  WriteBytes(PathOf("VENDAS.bak"), "old backup");

  Rename(PathOf("VENDAS.bak"), PathOf("Old_05_03_2004_14_07_09_VENDAS.bak"));

  EXPECT_FALSE(std::filesystem::exists(PathOf("VENDAS.bak")));
  EXPECT_EQ(ReadBytes(PathOf("Old_05_03_2004_14_07_09_VENDAS.bak")), "old backup");
}

TEST_P(RenameTest, NeverReplacesAnExistingTarget) {
  WriteBytes(PathOf("from.bak"), "from");
  WriteBytes(PathOf("to.bak"), "to");

  try {
    Rename(PathOf("from.bak"), PathOf("to.bak"));
    ADD_FAILURE() << "the target was replaced";
  } catch (const SystemError& error) {
    // The message must name both paths as well as the system's reason, so that a user can tell
    // which file was in the way.
    EXPECT_THAT(error.what(), AllOf(HasSubstr(PathOf("from.bak")), HasSubstr(PathOf("to.bak")),
                                    HasSubstr("File exists")));
  }
  EXPECT_EQ(ReadBytes(PathOf("from.bak")), "from");
  EXPECT_EQ(ReadBytes(PathOf("to.bak")), "to");
}

TEST_P(RenameTest, MissingSourceRaises) {
  try {
    Rename(PathOf("missing.bak"), PathOf("to.bak"));
    ADD_FAILURE() << "renamed a file that does not exist";
  } catch (const SystemError& error) {
    EXPECT_THAT(error.what(),
                AllOf(HasSubstr(PathOf("missing.bak")), HasSubstr("No such file or directory")));
  }
  // A failed rename must not leave an empty or partial target behind.
  EXPECT_FALSE(std::filesystem::exists(PathOf("to.bak")));
}

// Lambdas without captures convert to the plain function pointer type. The second calls
// RenameByHardLink directly, so that way is tested whatever RenameNoReplace does on this file
// system; making a hard link fails when the target name exists, which gives the same promise.
INSTANTIATE_TEST_SUITE_P(
    ExclusiveRenameAndHardLink, RenameTest,
    testing::Values([](OsSystem& system, const std::string& from,
                       const std::string& to) { system.RenameNoReplace(from, to); },
                    [](OsSystem&, const std::string& from, const std::string& to) {
                      RenameByHardLink(from, to);
                    }));

TEST_F(OsSystemTest, FileExistsOnlyForAFile) {
  WriteBytes(PathOf("ação.bak"), "x");
  std::filesystem::create_directory(PathOf("pasta.bak"));

  EXPECT_TRUE(system_.FileExists(PathOf("ação.bak")));
  EXPECT_FALSE(system_.FileExists(PathOf("pasta.bak")));
  EXPECT_FALSE(system_.FileExists(PathOf("nada.bak")));
}

// Sets the console code page variable for one test, and removes it afterwards.
class CodePageVariable {
 public:
  explicit CodePageVariable(const char* value) { ::setenv(kOemCodePageVariable, value, 1); }
  ~CodePageVariable() { ::unsetenv(kOemCodePageVariable); }
  // A copy's destructor would remove the variable while the original still needs it.
  CodePageVariable(const CodePageVariable&) = delete;
  CodePageVariable& operator=(const CodePageVariable&) = delete;
};

TEST_F(OsSystemTest, WriteScriptWritesTheConsoleCodePage) {
  struct Case {
    const char* variable;
    int codePage;
    std::string bytes;
  };
  // One text gives different bytes per page: Á is B5 in 850 and C1 in 1252, ç is 87 and E7, ã is
  // C6 and E3. An empty variable counts as not given and yields 850.
  const Case cases[] = {
      {"", 850, "REM D'\xB5vila a\x87\xC6o\r\n"},
      {"850", 850, "REM D'\xB5vila a\x87\xC6o\r\n"},
      {"1252", 1252, "REM D'\xC1vila a\xE7\xE3o\r\n"},
  };
  for (const auto& c : cases) {
    const CodePageVariable variable(c.variable);
    EXPECT_EQ(system_.ScriptCodePage(), c.codePage);
    system_.WriteScript(PathOf("GeraCpa.bat"), "REM D'Ávila ação\r\n");
    EXPECT_EQ(ReadBytes(PathOf("GeraCpa.bat")), c.bytes) << c.variable;
  }
}

TEST_F(OsSystemTest, WriteScriptRefusesWhatTheCodePageCannotHold) {
  // Code page 437 has ç but no ã, so one letter of the text is enough to refuse the whole script,
  // and no part of it may reach the disk.
  const CodePageVariable variable("437");
  EXPECT_THROW(system_.WriteScript(PathOf("GeraCpa.bat"), "REM ação\r\n"), SystemError);
  EXPECT_FALSE(std::filesystem::exists(PathOf("GeraCpa.bat")));
}

TEST_F(OsSystemTest, AnUnsupportedOrMalformedCodePageIsAnError) {
  // A number that is not supported, a letter O in place of a zero, a trailing space and no digits
  // at all. The script is plain ASCII, so the error can come only from the variable and not from
  // converting the text.
  for (const char* value : {"65001", "85O", "850 ", "-"}) {
    const CodePageVariable variable(value);
    try {
      system_.WriteScript(PathOf("GeraCpa.bat"), "PAUSE\r\n");
      ADD_FAILURE() << value;
    } catch (const SystemError& error) {
      EXPECT_THAT(error.what(), HasSubstr(value));
    }
    EXPECT_FALSE(std::filesystem::exists(PathOf("GeraCpa.bat")));
  }
}

TEST_F(OsSystemTest, WriteScriptReplacesALongerFile) {
  // Were the old file overwritten without being cut, its tail would remain after the new text.
  WriteBytes(PathOf("ImportaBase.bat"), "a much longer script than the new one\r\n");

  system_.WriteScript(PathOf("ImportaBase.bat"), "PAUSE\r\n");

  EXPECT_EQ(ReadBytes(PathOf("ImportaBase.bat")), "PAUSE\r\n");
}

// What may stand at a script's name in a folder others can write into: the script is a new file
// there, and nothing it pointed to or shared its bytes with changes.
TEST_F(OsSystemTest, WriteScriptReplacesALinkOrAnotherOwnersFileAndWritesNothingThrough) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    // Puts something at the script's path before the write; cases that need no victim leave that
    // argument unnamed.
    std::function<void(const std::string& script, const std::string& victim)> plant;
  };
  const Case cases[] = {
      {"a symbolic link to another file",
       [](const std::string& script, const std::string& victim) {
         fs::create_symlink(victim, script);
       }},
      {"a dangling symbolic link",
       [this](const std::string& script, const std::string&) {
         // Writing through this link would create its target, so the loop checks that the target
         // still does not exist.
         fs::create_symlink(PathOf("ainda-nao-existe"), script);
       }},
      {"another name of another file",
       [](const std::string& script, const std::string& victim) {
         fs::create_hard_link(victim, script);
       }},
      {"a file of another owner",
       [](const std::string& script, const std::string&) {
         WriteBytes(script, "de outro usuário");
         // Giving a file away needs root. For an ordinary user the file stays their own, and the
         // case then covers only the replacement of a plain file.
         if (::geteuid() == 0) {
           EXPECT_EQ(::chown(script.c_str(), 65534, 65534), 0);
         }
       }},
  };
  for (const Case& c : cases) {
    const std::string script = PathOf("ImportaBase.bat");
    const std::string victim = PathOf("catalogo.db");
    WriteBytes(victim, "dados de outro");
    c.plant(script, victim);

    system_.WriteScript(script, "PAUSE\r\n");

    EXPECT_EQ(ReadBytes(victim), "dados de outro") << c.name;
    EXPECT_FALSE(fs::exists(PathOf("ainda-nao-existe"))) << c.name;
    // symlink_status does not follow links; status would report a link to a regular file as
    // regular and hide a write through it.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(script))) << c.name;
    EXPECT_EQ(ReadBytes(script), "PAUSE\r\n") << c.name;
    struct stat status {};
    ASSERT_EQ(::lstat(script.c_str(), &status), 0);
    // A new file belongs to the effective user, while one rewritten in place would keep its former
    // owner. The link count of 1 below likewise shows that no other name shares the script's
    // bytes.
    EXPECT_EQ(status.st_uid, ::geteuid()) << c.name;
    EXPECT_EQ(status.st_nlink, 1u) << c.name;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_.path().toStdString())) {
      names.push_back(entry.path().filename().string());
    }
    // The exact list also catches a temporary file left beside the script.
    EXPECT_THAT(names, testing::UnorderedElementsAre("ImportaBase.bat", "catalogo.db")) << c.name;
    // Each case plants at the same name, and creating a link fails if the name is taken, so both
    // files go before the next pass.
    fs::remove(script);
    fs::remove(victim);
  }
}

TEST_F(OsSystemTest, WriteScriptLeavesAFolderAtTheNameAlone) {
  const std::string script = PathOf("GeraCpa.bat");
  std::filesystem::create_directory(script);
  // A file inside shows whether the folder was emptied or replaced, which the folder's mere
  // existence would not.
  WriteBytes(script + "/dentro", "x");
  try {
    system_.WriteScript(script, "PAUSE\r\n");
    ADD_FAILURE() << "wrote over a folder";
  } catch (const SystemError& error) {
    EXPECT_THAT(error.what(), AllOf(HasSubstr(script), HasSubstr("não é um arquivo comum")));
  }
  EXPECT_EQ(ReadBytes(script + "/dentro"), "x");
  // The single entry is the folder itself, so the refused write left no temporary file next to it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path().toStdString()),
                          std::filesystem::directory_iterator()),
            1);
}

// Root writes into any folder whatever its mode, so it looks through another user's eyes.
class EffectiveUserOtherThanRoot {
 public:
  // Only the effective id changes. The real id stays root, which is what lets the destructor
  // switch back; a process that is not root is left as it is.
  EffectiveUserOtherThanRoot() : wasRoot_(::geteuid() == 0) {
    if (wasRoot_) {
      EXPECT_EQ(::seteuid(65534), 0);
    }
  }
  ~EffectiveUserOtherThanRoot() {
    if (wasRoot_) {
      EXPECT_EQ(::seteuid(0), 0);
    }
  }
  EffectiveUserOtherThanRoot(const EffectiveUserOtherThanRoot&) = delete;
  EffectiveUserOtherThanRoot& operator=(const EffectiveUserOtherThanRoot&) = delete;

 private:
  // Remembered from the start, because after the switch geteuid no longer answers 0.
  bool wasRoot_;
};

TEST_F(OsSystemTest, WriteScriptIntoAReadOnlyFolderRaises) {
  // The temporary folder is opened to 0755 below because QTemporaryDir makes it for its owner
  // alone. Otherwise the other user would be stopped there, and "Permission denied" would say
  // nothing about the read-only folder.
  const std::string readOnly = PathOf("somente-leitura");
  std::filesystem::create_directory(readOnly);
  ::chmod(readOnly.c_str(), 0555);
  ::chmod(folder_.path().toStdString().c_str(), 0755);
  const std::string script = readOnly + "/GeraCpa.bat";
  {
    // The block limits the switch to the write, so the check after it and the removal of the
    // temporary folder run as the original user.
    EffectiveUserOtherThanRoot otherUser;
    try {
      system_.WriteScript(script, "PAUSE\r\n");
      ADD_FAILURE() << "wrote into a read-only folder";
    } catch (const SystemError& error) {
      EXPECT_THAT(error.what(), AllOf(HasSubstr(script), HasSubstr("Permission denied")));
    }
  }
  EXPECT_FALSE(std::filesystem::exists(script));
}

// Whether a file can be created, answered as the user who would write the script.
struct FolderCase {
  const char* name;
  std::filesystem::perms mode;
  bool exists;
  bool canCreate;
};

class CanCreateFilesTest : public OsSystemTest, public testing::WithParamInterface<FolderCase> {};

TEST_P(CanCreateFilesTest, AnswersForThisUserAndLeavesNothingBehind) {
  ::chmod(folder_.path().toStdString().c_str(), 0755);
  const std::string folder = PathOf("programa");
  if (GetParam().exists) {
    std::filesystem::create_directory(folder);
    // Set separately because create_directory applies the process's umask, which could take write
    // bits away from the Writable case.
    std::filesystem::permissions(folder, GetParam().mode);
  }
  // Declared outside the block so that the answer is obtained as the other user but checked as the
  // original one.
  bool canCreate = false;
  {
    EffectiveUserOtherThanRoot otherUser;
    canCreate = system_.CanCreateFilesIn(folder);
  }
  EXPECT_EQ(canCreate, GetParam().canCreate);
  if (GetParam().exists) {
    // However the answer is found, a file made to try it out must be gone again.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
  }
}

// ReadOnly gives no class of user the write bit, so the answer is the same whether the test runs
// as the folder's owner or switches away from root. Missing must answer false rather than raise.
INSTANTIATE_TEST_SUITE_P(
    Cases, CanCreateFilesTest,
    testing::Values(FolderCase{"Writable", std::filesystem::perms::all, true, true},
                    FolderCase{"ReadOnly",
                               std::filesystem::perms::owner_read |
                                   std::filesystem::perms::owner_exec |
                                   std::filesystem::perms::others_read |
                                   std::filesystem::perms::others_exec,
                               true, false},
                    FolderCase{"Missing", std::filesystem::perms::none, false, false}),
    [](const testing::TestParamInfo<FolderCase>& row) { return row.param.name; });

// Sets or removes an environment variable for one test and puts it back afterwards.
class ScopedVariable {
 public:
  // nullopt removes the variable, while an empty string would set it to empty. The old value is
  // copied first, since changing the environment may invalidate getenv's pointer.
  ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (saved_) {
      ::setenv(name_, saved_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  // The pointer is used again in the destructor, so the name must outlive the object.
  const char* name_;
  std::optional<std::string> saved_;
};

TEST_F(OsSystemTest, UserScriptFolderIsMadeInTheXdgDataFolderOrUnderHome) {
  const std::string home = PathOf("casa");
  // HOME points into the temporary folder for the whole test, so the case without XDG_DATA_HOME
  // does not touch the real home folder.
  const ScopedVariable homeVariable("HOME", home);
  struct Case {
    std::optional<std::string> xdgDataHome;
    std::string expected;
  };
  for (const Case& row : {Case{PathOf("dados"), PathOf("dados") + "/utilbd"},
                          Case{std::nullopt, home + "/.local/share/utilbd"}}) {
    const ScopedVariable data("XDG_DATA_HOME", row.xdgDataHome);

    EXPECT_EQ(system_.UserScriptFolder(), row.expected);
    // Neither base folder exists beforehand, so for the second case casa, .local, share and utilbd
    // all have to be made, not just the last one.
    EXPECT_TRUE(std::filesystem::is_directory(row.expected)) << row.expected;
  }
}

TEST_F(OsSystemTest, AUserScriptFolderThatCannotBeMadeRaises) {
  // /dev/null is a device, so no folder can be made below it, not even by root.
  const ScopedVariable data("XDG_DATA_HOME", std::string("/dev/null/dados"));
  try {
    system_.UserScriptFolder();
    ADD_FAILURE() << "no error";
  } catch (const SystemError& error) {
    EXPECT_THAT(error.what(), HasSubstr("/dev/null/dados/utilbd"));
  }
}

struct UnwritableCase {
  const char* name;
  std::string path;
  const char* reason;
};

// The paths are fixed and absolute, so these cases need no temporary folder and do not use
// OsSystemTest.
class UnwritableScriptTest : public testing::TestWithParam<UnwritableCase> {};

TEST_P(UnwritableScriptTest, WriteScriptRaises) {
  OsSystem system("");
  try {
    system.WriteScript(GetParam().path, "PAUSE\r\n");
    ADD_FAILURE() << "no error writing " << GetParam().path;
  } catch (const SystemError& error) {
    EXPECT_THAT(error.what(), AllOf(HasSubstr(GetParam().path), HasSubstr(GetParam().reason)));
  }
}

// /proc/self/exe leads to the running test program, a regular file, so a path below it fails as
// not a directory. Writing to /dev/full would fail for lack of space; expecting the other message
// shows that the device is refused for its kind before any write.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnwritableScriptTest,
    testing::Values(UnwritableCase{"MissingFolder", "/nonexistent-utilbd-folder/GeraCpa.bat",
                                   "No such file or directory"},
                    UnwritableCase{"FolderIsAFile", "/proc/self/exe/GeraCpa.bat",
                                   "Not a directory"},
                    // Never written into: a device is no script.
                    UnwritableCase{"ADeviceAtTheName", "/dev/full", "não é um arquivo comum"}),
    [](const testing::TestParamInfo<UnwritableCase>& row) { return row.param.name; });

TEST(OsSystemFactsTest, ComputerNameIsTheHostNameWithoutDomain) {
  OsSystem system("");
  const std::string name = system.ComputerName();

  EXPECT_FALSE(name.empty());
  EXPECT_EQ(name.find('.'), std::string::npos);
  // One byte is held back from the call and stays zero, because gethostname need not terminate a
  // name it cuts short.
  char hostName[256] = {};
  ASSERT_EQ(::gethostname(hostName, sizeof hostName - 1), 0);
  // rfind from position 0 is a prefix test: host name "caixa.local" with name "caixa" gives 0, and
  // any other beginning gives npos.
  EXPECT_EQ(std::string(hostName).rfind(name, 0), 0u) << hostName;
}

TEST(OsSystemFactsTest, ProgramFilesDirIsTheGivenFolder) {
  EXPECT_EQ(OsSystem("/opt/stand-in/Program Files").ProgramFilesDir(),
            "/opt/stand-in/Program Files");
}

TEST(OsSystemFactsTest, ExecutablePathIsThisProgramWithAndWithoutAnApplication) {
  OsSystem system("");
  // Asked before the application exists; the later call finds one alive, since it lasts to the end
  // of the test.
  const std::string withoutApplication = system.ExecutablePath();
  int argc = 1;
  char name[] = "utilbd_os_test";
  char* argv[] = {name, nullptr};
  const QCoreApplication application(argc, argv);
  const std::string withApplication = system.ExecutablePath();

  for (const std::string& path : {withoutApplication, withApplication}) {
    EXPECT_TRUE(std::filesystem::path(path).is_absolute()) << path;
    // Compares the files themselves rather than the text, so links within either path do not
    // matter.
    EXPECT_TRUE(std::filesystem::equivalent(path, "/proc/self/exe")) << path;
  }
}

TEST(OsSystemFactsTest, NowIsTheLocalTime) {
  const char* previous = std::getenv("TZ");
  // Copied because setenv may invalidate the pointer; previous serves afterwards only to tell an
  // unset variable from an empty one.
  const std::string saved = previous == nullptr ? "" : previous;
  ::setenv("TZ", "America/Sao_Paulo", 1);
  ::tzset();

  const LocalDateTime now = OsSystem("").Now();
  std::tm local = {};
  // std::tm counts years from 1900 and months from 0, so March 2004 becomes 104 and 2.
  local.tm_year = now.year - 1900;
  local.tm_mon = now.month - 1;
  local.tm_mday = now.day;
  local.tm_hour = now.hour;
  local.tm_min = now.minute;
  local.tm_sec = now.second;
  // A negative value leaves it to mktime to decide whether daylight saving time applies.
  local.tm_isdst = -1;
  // Must run while TZ still names the test's zone, so that the fields are read back in the zone
  // Now used.
  const std::time_t asLocal = std::mktime(&local);
  const std::time_t current = std::time(nullptr);

  // The zone is put back before the check, so a failure cannot leave it changed for later tests.
  if (previous == nullptr) {
    ::unsetenv("TZ");
  } else {
    ::setenv("TZ", saved.c_str(), 1);
  }
  ::tzset();
  // Two seconds allow for the time between the clock readings. Had Now returned UTC, the
  // difference would be hours.
  EXPECT_LE(std::abs(static_cast<long long>(current - asLocal)), 2);
}

}  // namespace
}  // namespace platform::os
