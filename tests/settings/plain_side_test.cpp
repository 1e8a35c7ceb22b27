// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#endif
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>

#include <string>

#include "common/text.h"
#include "platform/settings/server_settings.h"
#include "platform/settings/stored_settings.h"
#include "settings_file.h"

namespace platform::settings {
namespace {

using testing_support::ProgramSettings;

// Checks the plain settings store from both ends: what its calls read back, and what really lies
// in the settings file or registry. Each test starts from the empty store that SetUp leaves,
// writes through settings_ or the free Write functions, then reads through another object or the
// raw text. These objects hand values to each other only through that one per-user store, so two
// runs of these tests at the same time would disturb each other. The permission and failed-write
// tests exist only where the store is a file.
class PlainSideTest : public testing::Test {
 protected:
  void SetUp() override {
    QSettings settings = ProgramSettings();
    settings.clear();
    // Clearing alone may stay in QSettings' memory; sync pushes it out before a test body looks at
    // the store by another way.
    settings.sync();
  }

#ifdef _WIN32
  static std::string FileText() {
    return testing_support::RegistryText();
  }
#else
  // A file that cannot be opened gives empty text, which would satisfy a check that something is
  // absent. Pair such a check with one for text that must be there.
  static std::string FileText() {
    QFile file(ProgramSettings().fileName());
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
  }
#endif

  StoredSettings settings_;
};

#ifndef _WIN32
// Writes fail while it lives: files may not grow past zero bytes.
class FileSizeLimitedToZero {
 public:
  FileSizeLimitedToZero() {
    // A write past the limit raises SIGXFSZ, which kills the process by default. Once ignored, the
    // write fails with an error that the settings code can report.
    signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit zero = saved_;
    // Only the soft limit drops. An ordinary process may raise it again up to the hard limit,
    // which is how the destructor can undo this.
    zero.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &zero);
  }
  ~FileSizeLimitedToZero() { setrlimit(RLIMIT_FSIZE, &saved_); }
  // A copy that ended first would lift the limit while the original is still in scope.
  FileSizeLimitedToZero(const FileSizeLimitedToZero&) = delete;
  FileSizeLimitedToZero& operator=(const FileSizeLimitedToZero&) = delete;

 private:
  rlimit saved_{};
};
#endif

TEST_F(PlainSideTest, NoDropPasswordSaysHowToSetIt) {
  EXPECT_FALSE(settings_.IsSet(SettingName::kDropPassword));
  try {
    // With no password stored the call throws instead of returning false, so a caller can tell
    // "not set" from "wrong".
    settings_.DropPasswordMatches("SEGREDO");
    ADD_FAILURE() << "no error raised";
  } catch (const platform::SettingsError& error) {
    EXPECT_NE(std::string(error.what()).find("utilbd-config set drop-password"), std::string::npos)
        << error.what();
  }
}

TEST_F(PlainSideTest, DropPasswordIsKeptOnlyAsItsHash) {
  settings_.Set(SettingName::kDropPassword, "SEGREDO");
  EXPECT_TRUE(settings_.IsSet(SettingName::kDropPassword));
  const std::string text = FileText();
  EXPECT_EQ(text.find("SEGREDO"), std::string::npos) << text;
  // The hash must be present, which also keeps the check above from passing on an empty file.
  EXPECT_NE(text.find("$argon2id$"), std::string::npos) << text;

  platform::Settings& port = settings_;
  // The comparison itself respects letter case: the caller upper-cases "segredo" to "SEGREDO"
  // first, and the same word untouched does not match.
  EXPECT_TRUE(port.DropPasswordMatches(common::UpperCase("segredo")));
  EXPECT_FALSE(port.DropPasswordMatches("segredo"));
  EXPECT_FALSE(port.DropPasswordMatches("OUTRA"));
}

// A registry key has no file permissions, and no file size limit makes it unwritable.
#ifndef _WIN32
TEST_F(PlainSideTest, SettingsFileIsReadableByItsOwnerAlone) {
  settings_.Set(SettingName::kDropPassword, "SEGREDO");
  const QString fileName = ProgramSettings().fileName();
  // Opens the existing file to group and others first, so the test passes only if the next write
  // narrows the permissions again.
  ASSERT_TRUE(QFile::setPermissions(
      fileName, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
  WriteOdbcDriver("FreeTDS");
  const QFileDevice::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
  EXPECT_EQ(QFileInfo(fileName).permissions() & others, QFileDevice::Permissions());
  EXPECT_TRUE(QFileInfo(fileName).permissions().testFlag(QFile::ReadOwner));
}
#endif

#ifndef _WIN32
// Created under any umask, the file and its folder never give a moment's access to others.
TEST_F(PlainSideTest, ANewSettingsFileIsTheOwnersFromItsCreation) {
  const QFileInfo file(ProgramSettings().fileName());
  // With the folder gone, the write below has to create both the folder and the file.
  ASSERT_TRUE(QDir(file.absolutePath()).removeRecursively());
  // Under 022 an ordinary new file would be 0644 and a folder 0755, both readable by others, so
  // private permissions cannot come from the umask.
  const mode_t saved = umask(022);
  WriteOdbcDriver("FreeTDS");
  // umask returns the mask it replaces, so this one call restores the saved mask and shows what
  // the write left behind.
  EXPECT_EQ(umask(saved), 022) << "the umask is given back";
  const QFileDevice::Permissions owner = QFile::ReadOwner | QFile::WriteOwner;
  EXPECT_EQ(
      QFile::permissions(file.absoluteFilePath()) & ~(owner | QFile::ReadUser | QFile::WriteUser),
      QFileDevice::Permissions());
  EXPECT_EQ(QFile::permissions(file.absolutePath()) &
                (QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther),
            QFileDevice::Permissions());
}
#endif

TEST_F(PlainSideTest, RefusedOrClearedDropPassword) {
  settings_.Set(SettingName::kDropPassword, "SEGREDO");
  // "novo" has lower-case letters and " " is blank. Both are refused before anything is stored, so
  // the first password still matches below.
  EXPECT_THROW(settings_.Set(SettingName::kDropPassword, "novo"), platform::SettingsError);
  EXPECT_THROW(settings_.Set(SettingName::kDropPassword, " "), platform::SettingsError);
  EXPECT_TRUE(settings_.DropPasswordMatches("SEGREDO"));

  settings_.Clear(SettingName::kDropPassword);
  EXPECT_FALSE(settings_.IsSet(SettingName::kDropPassword));
  EXPECT_THROW(settings_.DropPasswordMatches("SEGREDO"), platform::SettingsError);
  // Clearing a password that is already gone is not an error.
  settings_.Clear(SettingName::kDropPassword);
}

TEST_F(PlainSideTest, CorruptStoredHashRaises) {
  settings_.Set(SettingName::kDropPassword, "SEGREDO");
  QSettings file = ProgramSettings();
  int corrupted = 0;
  for (const QString& key : file.allKeys()) {
    // The entry is found by its value, so the test does not depend on the key's name. The 30
    // characters kept still begin with the 10 of "$argon2id$", but the hash is cut short and must
    // raise, not count as a mismatch.
    if (file.value(key).toString().startsWith(QStringLiteral("$argon2id$"))) {
      file.setValue(key, file.value(key).toString().left(30));
      ++corrupted;
    }
  }
  file.sync();
  ASSERT_EQ(corrupted, 1);
  EXPECT_THROW(settings_.DropPasswordMatches("SEGREDO"), platform::SettingsError);
}

TEST_F(PlainSideTest, ServerSettingsDefaultAndChange) {
  const ServerSettings defaults = ReadServerSettings();
#ifdef _WIN32
  EXPECT_EQ(defaults.adapter, "odbc");
  EXPECT_EQ(defaults.odbcDriver, "SQL Server");
#else
  EXPECT_EQ(defaults.adapter, "local");
  EXPECT_EQ(defaults.odbcDriver, "FreeTDS");
#endif

  WriteServerAdapter("odbc");
  WriteOdbcDriver("ODBC Driver 18 for SQL Server");
  const ServerSettings changed = ReadServerSettings();
  EXPECT_EQ(changed.adapter, "odbc");
  EXPECT_EQ(changed.odbcDriver, "ODBC Driver 18 for SQL Server");

  // The adapter name is matched exactly: "ODBC" fails on letter case and "local " on its trailing
  // blank, which is not trimmed away.
  for (const char* wrong : {"ODBC", "", "sqlite", "local "}) {
    EXPECT_THROW(WriteServerAdapter(wrong), platform::SettingsError) << wrong;
  }
  EXPECT_THROW(WriteOdbcDriver("  "), platform::SettingsError);
  EXPECT_EQ(ReadServerSettings().adapter, "odbc");
  EXPECT_EQ(ReadServerSettings().odbcDriver, "ODBC Driver 18 for SQL Server");
}

TEST_F(PlainSideTest, ServerNameAndClientDefaultChangeAndReachTheProgram) {
  // Built before the writes below and used throughout, so it must read the store on each call and
  // not keep values from its construction.
  StoredSettings settings;
  EXPECT_EQ(settings.ServerName(), std::nullopt);
  EXPECT_EQ(settings.ClientChoice(), "auto");

  WriteServerName(" CAIXA01\\SQLEXPRESS ");
  WriteClientChoice("sqlcmd");
  EXPECT_EQ(settings.ServerName(), "CAIXA01\\SQLEXPRESS");
  EXPECT_EQ(settings.ClientChoice(), "sqlcmd");

  // Each value breaks the name in its own way: empty, an option after a blank, a leading dash, a
  // second backslash, a quote, a percent sign.
  for (const char* wrong : {"", "CAIXA01 -Q x", "-E", "A\\B\\C", "CAIXA\"01", "CAIXA%TEMP%"}) {
    EXPECT_THROW(WriteServerName(wrong), platform::SettingsError) << wrong;
  }
  for (const char* wrong : {"SQLCMD", "isql", "", "auto "}) {
    EXPECT_THROW(WriteClientChoice(wrong), platform::SettingsError) << wrong;
  }
  EXPECT_EQ(settings.ServerName(), "CAIXA01\\SQLEXPRESS");
  EXPECT_EQ(settings.ClientChoice(), "sqlcmd");

  ClearServerName();
  EXPECT_EQ(settings.ServerName(), std::nullopt);

  WriteServerName("localhost,14330");
  EXPECT_EQ(settings.ServerName(), "localhost,14330");
  // Ports run from 1 to 65535, so 0 and 65536 lie just outside. A missing port and a blank after
  // the comma are refused too.
  for (const char* wrong : {"localhost,0", "localhost,65536", "localhost,", "localhost, 1"}) {
    EXPECT_THROW(WriteServerName(wrong), platform::SettingsError) << wrong;
  }
  EXPECT_EQ(settings.ServerName(), "localhost,14330");
}

TEST_F(PlainSideTest, TheConnectionLoginDefaultsToATrustedConnectionAndReachesTheProgram) {
  StoredSettings settings;
  EXPECT_EQ(settings.ConnectionLogin(), std::nullopt);
  WriteConnectionLogin(" utilbd ");
  EXPECT_EQ(settings.ConnectionLogin(), "utilbd");
  EXPECT_THROW(WriteConnectionLogin(""), platform::SettingsError);
  EXPECT_THROW(WriteConnectionLogin("a\nb"), platform::SettingsError);
  EXPECT_EQ(settings.ConnectionLogin(), "utilbd");
  ClearConnectionLogin();
  EXPECT_EQ(settings.ConnectionLogin(), std::nullopt);
}

#ifndef _WIN32
TEST_F(PlainSideTest, UnwritableFileRaisesAndKeepsThePreviousValue) {
  WriteServerAdapter("odbc");
  settings_.Set(SettingName::kDropPassword, "SEGREDO");
  {
    // The values above must be stored before this line, and the inner block ends before the checks
    // so that the limit is lifted again.
    const FileSizeLimitedToZero noRoom;
    EXPECT_THROW(WriteServerAdapter("local"), platform::SettingsError);
    // "NOVA" is an acceptable password, so only the failed write can make this throw.
    EXPECT_THROW(settings_.Set(SettingName::kDropPassword, "NOVA"), platform::SettingsError);
    EXPECT_THROW(settings_.Clear(SettingName::kDropPassword), platform::SettingsError);
  }
  EXPECT_EQ(ReadServerSettings().adapter, "odbc");
  EXPECT_TRUE(settings_.DropPasswordMatches("SEGREDO"));
  // QSettings objects for one file share memory within a process, so the file's own text is
  // checked as well.
  EXPECT_NE(FileText().find("adapter=odbc"), std::string::npos) << FileText();
}
#endif

}  // namespace
}  // namespace platform::settings
