// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <string>
#include <vector>

#include "config_process.h"
#include "platform/settings/drop_password_hash.h"
#include "settings_file.h"

#ifndef _WIN32
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#endif

namespace platform::settings {
namespace {

using testing_support::ConfigRun;
using testing_support::RunConfig;

// Each run gets a configuration folder of its own.
class ConfigCommandTest : public testing::Test {
 protected:
  // Googletest builds a new fixture object for each test, so home_ and environment_ start afresh
  // and a variable that one test inserts can't reach the next. HOME and XDG_CONFIG_HOME both point
  // inside the temporary folder, which keeps the child program away from the settings of whoever
  // runs the tests.
  void SetUp() override {
    // Fatal on purpose: without a folder there is no path to give the child, and a fatal failure
    // in SetUp makes googletest skip the test body.
    ASSERT_TRUE(home_.isValid());
    environment_.insert(QStringLiteral("HOME"), home_.path());
    environment_.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("cfg")));
#ifdef _WIN32
    // Registry values outlive a test, unlike the temporary folder. The sync writes the removal out
    // before a child process looks at them.
    QSettings settings = testing_support::ProgramSettings();
    settings.clear();
    settings.sync();
#endif
  }

  // On Windows the user's registry, which the tests share: cleared before each.
  std::string SettingsFileText() const {
    // "cfg" must stay the same name that SetUp puts in XDG_CONFIG_HOME. The refusal tests compare
    // this text with "", so they rely on it being empty when nothing was stored.
    return testing_support::SettingsText(home_.filePath(QStringLiteral("cfg")));
  }

  // Removes the folder when the fixture is destroyed.
  QTemporaryDir home_;
  // Copied from the test's own environment, so the child keeps variables such as PATH and differs
  // just in what is inserted here.
  QProcessEnvironment environment_ = QProcessEnvironment::systemEnvironment();
};

// Finding the hash marker proves that something was stored; without it, the missing plain text
// could merely mean an empty file. The output searched holds standard output and standard error
// together.
TEST_F(ConfigCommandTest, SetsTheDropPasswordFromAPipeWithoutShowingIt) {
  const ConfigRun run = RunConfig({QStringLiteral("set"), QStringLiteral("drop-password")},
                                  "PALAVRA-SECRETA\n", environment_);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.find("PALAVRA-SECRETA"), std::string::npos) << run.output;
  const std::string text = SettingsFileText();
  EXPECT_NE(text.find("$argon2id$"), std::string::npos) << text;
  EXPECT_EQ(text.find("PALAVRA-SECRETA"), std::string::npos) << text;
}

// The line ends in CR LF, and the suggestion must come without it: "Segredo\r\n" is answered with
// SEGREDO. Exit code 1 stands for a refused value, while wrong arguments give 2.
TEST_F(ConfigCommandTest, RefusesALowerCaseDropPasswordAndWritesNothing) {
  const ConfigRun run = RunConfig({QStringLiteral("set"), QStringLiteral("drop-password")},
                                  "Segredo\r\n", environment_);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("Use SEGREDO no lugar"), std::string::npos) << run.output;
  EXPECT_EQ(SettingsFileText(), "");
}

TEST_F(ConfigCommandTest, RefusesEmptyInput) {
  // No bytes at all, a line with nothing on it, and a line of blanks.
  for (const char* input : {"", "\n", "   \n"}) {
    const ConfigRun run =
        RunConfig({QStringLiteral("set"), QStringLiteral("drop-password")}, input, environment_);
    EXPECT_EQ(run.exitCode, 1) << run.output;
  }
  // One look after the loop is enough, as the runs share a folder and a value stored by one of
  // them would turn up here.
  EXPECT_EQ(SettingsFileText(), "");
}

TEST_F(ConfigCommandTest, RefusesAPasswordThatWouldBeCutAlteredOrTooLong) {
  // The explicit 13 counts 5 letters, the NUL, 6 letters and the line break; built from the bare
  // literal, the string would stop at "ANTES". 129 letters is the shortest length over the limit
  // of 128, and 200 KiB must get the same answer as that one extra byte.
  std::vector<std::pair<std::string, const char*>> cases = {
      {std::string("ANTES\0DEPOIS\n", 13), "NUL"},
      {std::string(129, 'A') + "\n", "128 bytes"},
      {std::string(200 * 1024, 'A') + "\n", "128 bytes"},
#ifndef _WIN32
      // A CR left over by the pipe would be part of it (Windows' text mode takes CR LF as one).
      {"SENHA\r\r\n", "controle"},
#endif
      {"SEN\rHA\n", "controle"},
      {"SEN\tHA\n", "controle"},
  };
  // On Windows every byte of a pipe is a character of the console's code page.
#ifndef _WIN32
  cases.emplace_back("SENHA\xe7\xc3O\n", "UTF-8");
#endif
  // Each input is paired with a word its refusal must hold, so being refused for another reason
  // fails too. In the UTF-8 row, 0xE7 announces a three-byte character but 0xC3 is no continuation
  // byte, which makes the text invalid.
  for (const auto& [input, refusal] : cases) {
    const ConfigRun run =
        RunConfig({QStringLiteral("set"), QStringLiteral("drop-password")}, input, environment_);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find(refusal), std::string::npos) << run.output;
  }
  EXPECT_EQ(SettingsFileText(), "");
}

// cmd writes the blank typed before "|" into the pipe: "echo SENHA | ..." would store "SENHA ".
TEST_F(ConfigCommandTest, RefusesAPipedPasswordEndingInABlank) {
  // The refusal has to come from the value itself: this fixture doesn't arrange a credential
  // store, and a failure to reach one would not carry the expected message.
  for (const char* setting : {"connection-password", "sa-password", "drop-password"}) {
    const ConfigRun run = RunConfig({QStringLiteral("set"), QString::fromLatin1(setting)},
                                    "SENHA_2024 \r\n", environment_);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("termina em espaço; nada foi gravado"), std::string::npos)
        << run.output;
#ifdef _WIN32
    // On Windows the refusal also spells out the command to type, with no blank before the bar and
    // with the name of the setting being set.
    EXPECT_NE(run.output.find(std::string("echo SENHA| utilbd-config set ") + setting),
              std::string::npos)
        << run.output;
#endif
    // The success message reads like "sa-password gravada.", so its last word must be absent. The
    // settings file checked below says nothing about secrets kept in the credential store, which
    // makes this the check that counts for them.
    EXPECT_EQ(run.output.find(" gravada"), std::string::npos) << run.output;
  }
  EXPECT_EQ(SettingsFileText(), "");
}

#ifndef _WIN32
// Reads the terminal until its text holds `awaited`; false on end or after 30 s.
bool ReadUntil(int terminal, std::string& seen, const std::string& awaited) {
  // The whole of `seen` is searched, not just the newest bytes, so a text split over two reads is
  // still found. What arrives after `awaited` stays in `seen` for the caller's next wait.
  while (seen.find(awaited) == std::string::npos) {
    pollfd ready{terminal, POLLIN, 0};
    // The 30 seconds start again at each poll, so they limit a silence rather than the whole wait.
    // Zero is a timeout and a negative result an error.
    if (poll(&ready, 1, 30000) <= 0) return false;
    char buffer[256];
    const ssize_t read = ::read(terminal, buffer, sizeof(buffer));
    // On Linux, reading the master side after the program has closed its terminal fails with EIO
    // instead of returning 0, so both count as the end.
    if (read <= 0) return false;
    seen.append(buffer, static_cast<std::size_t>(read));
  }
  return true;
}

// Typing before the program has turned the echo off could be flushed away with it.
bool WaitForEchoOff(int terminal) {
  // 3000 tries 10 ms apart come to about 30 seconds.
  for (int tries = 0; tries < 3000; ++tries) {
    termios settings{};
    // On Linux, asking the master side reports the settings of the terminal the child sees, so the
    // parent can watch the child switch the echo off.
    if (tcgetattr(terminal, &settings) != 0) return false;
    if ((settings.c_lflag & ECHO) == 0) return true;
    usleep(10000);
  }
  return false;
}

// Only a piped line's final blank is the shell's: a password typed at the prompt keeps its own.
TEST_F(ConfigCommandTest, ATypedPasswordKeepsItsBlanks) {
  // Taken before the fork, so the child has just its variables to set before it becomes the
  // program.
  const std::string home = home_.path().toStdString();
  int terminal = -1;
  // RunConfig would give the program a pipe. forkpty makes a new terminal the child's standard
  // input, output and error, so the password counts as typed; the parent keeps the master side in
  // `terminal`.
  const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    // environment_ takes effect through QProcess, which isn't used here, so the two variables from
    // SetUp are set by hand with the same values.
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/cfg").c_str(), 1);
    execl(UTILBD_CONFIG_PATH, "utilbd-config", "set", "drop-password", nullptr);
    // Reached when execl fails. Returning instead would leave a second copy of the test runner
    // going, whose fixture would delete the folder the parent still uses. 127 makes the exit
    // status check below fail.
    _exit(127);
  }
  std::string seen;
  // The first prompt has a capital N and the second a small one, so neither wait can be satisfied
  // by the other's text in `seen`.
  for (const char* prompt : {"Nova senha: ", "Repita a nova senha: "}) {
    ASSERT_TRUE(ReadUntil(terminal, seen, prompt)) << seen;
    ASSERT_TRUE(WaitForEchoOff(terminal)) << seen;
    // Ten bytes: the nine characters of " SENHA 2 " and the line break that hands the line to the
    // program.
    ASSERT_EQ(write(terminal, " SENHA 2 \n", 10), 10);
  }
  // The result goes unchecked because a refusal shows in the exit status below, which prints
  // `seen`.
  ReadUntil(terminal, seen, "gravada");
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Closed after waitpid, since closing the master side hangs up the child's terminal and could
  // end the program before it has finished.
  close(terminal);
  // WEXITSTATUS has a meaning just for a normal exit, so WIFEXITED is asked first.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << seen;
  const std::string text = SettingsFileText();
  const std::size_t at = text.find("$argon2id$");
  ASSERT_NE(at, std::string::npos) << text;
  // The hash ends at a quote or a line end, whichever comes first. With neither, find_first_of
  // gives npos and substr cuts the oversized length at the end of the text.
  const std::string hash = text.substr(at, text.find_first_of("\"\r\n", at) - at);
  EXPECT_TRUE(DropPasswordHashMatches(hash, " SENHA 2 "));
  // The password can't be read back from its hash, so the blanks are proved by matching: the typed
  // form must match and the trimmed one must not.
  EXPECT_FALSE(DropPasswordHashMatches(hash, "SENHA 2"));
}
#endif

TEST_F(ConfigCommandTest, RefusesALoginPasswordTheStatementCannotCarry) {
  const std::string kBare = "sem aspas ao comando SP_ADDLOGIN";
  // The rows cover characters that can't go without quotes, keywords in upper and lower case, and
  // a length of 129, one over the limit.
  const std::pair<std::string, std::string> refused[] = {
      {"Senha-2024", kBare},
      {"a b", kBare},
      {"'; DROP DATABASE X --", kBare},
      {"abc;defgh", kBare},
      {"NULL", "palavra-chave"},
      {"default", "palavra-chave"},
      {"A" + std::string(128, 'b'), "mais de 128"}};
  for (const auto& [password, reason] : refused) {
    const ConfigRun run = RunConfig({QStringLiteral("set"), QStringLiteral("app-login-password")},
                                    password + "\n", environment_);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find(reason), std::string::npos) << run.output;
    // This holds for the keywords too: the refusal of NULL may say that it is a keyword but not
    // repeat the word.
    EXPECT_EQ(run.output.find(password), std::string::npos) << run.output;
  }
  // Windows takes the console code page from the system, not from a variable.
#ifndef _WIN32
  environment_.insert(QStringLiteral("UTILBD_OEM_CODEPAGE"), QStringLiteral("437"));
  // Code page 437 has ç but no ã, so "Ação1" can't be written in it, and the refusal must name the
  // code page.
  const ConfigRun accented = RunConfig(
      {QStringLiteral("set"), QStringLiteral("app-login-password")}, "Ação1\n", environment_);
  EXPECT_EQ(accented.exitCode, 1) << accented.output;
  EXPECT_NE(accented.output.find("página de código 437"), std::string::npos) << accented.output;
#endif
}

#ifndef _WIN32
// An answer lost on the way is a failure, whatever the command did.
TEST_F(ConfigCommandTest, AnAnswerThatCannotBeWrittenIsAFailure) {
  // One command just prints; the other has a setting to store as well, and its exit code must
  // still be 1.
  for (const QStringList& arguments :
       {QStringList{QStringLiteral("--version")},
        QStringList{QStringLiteral("set"), QStringLiteral("client"), QStringLiteral("osql")}}) {
    QProcess process;
    process.setProcessEnvironment(environment_);
    // Each write to /dev/full fails as if the disk were full. Standard error stays on its own
    // pipe, where the explanation can be read; RunConfig would merge the two.
    process.setStandardOutputFile(QStringLiteral("/dev/full"));
    process.start(QStringLiteral(UTILBD_CONFIG_PATH), arguments);
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 1) << arguments.join(QLatin1Char(' ')).toStdString();
    EXPECT_NE(process.readAllStandardError().indexOf("não foi possível escrever a resposta"), -1);
  }
}
#endif

TEST_F(ConfigCommandTest, SetsTheServerSettings) {
  const ConfigRun adapter =
      RunConfig({QStringLiteral("set"), QStringLiteral("server-adapter"), QStringLiteral("odbc")},
                "", environment_);
  const ConfigRun wrong =
      RunConfig({QStringLiteral("set"), QStringLiteral("server-adapter"), QStringLiteral("remoto")},
                "", environment_);
  EXPECT_EQ(adapter.exitCode, 0) << adapter.output;
  EXPECT_EQ(wrong.exitCode, 1) << wrong.output;
  // The refused "remoto" ran after "odbc" was stored, so this also shows that a refusal leaves the
  // earlier adapter in place.
  EXPECT_NE(SettingsFileText().find("adapter=odbc"), std::string::npos) << SettingsFileText();
}

TEST_F(ConfigCommandTest, SetsAndClearsTheServerAndTheClient) {
  const auto run = [this](QStringList arguments) { return RunConfig(arguments, "", environment_); };
  const ConfigRun server =
      run({QStringLiteral("set"), QStringLiteral("server"), QStringLiteral("CAIXA01\\SQLEXPRESS")});
  const ConfigRun client =
      run({QStringLiteral("set"), QStringLiteral("client"), QStringLiteral("sqlcmd")});
  EXPECT_EQ(server.exitCode, 0) << server.output;
  EXPECT_EQ(client.exitCode, 0) << client.output;
  // Just the part after the backslash is looked for, so the check doesn't depend on how the file
  // writes a backslash.
  EXPECT_NE(SettingsFileText().find("SQLEXPRESS"), std::string::npos) << SettingsFileText();
  EXPECT_NE(SettingsFileText().find("client=sqlcmd"), std::string::npos) << SettingsFileText();

  const ConfigRun badServer =
      run({QStringLiteral("set"), QStringLiteral("server"), QStringLiteral("CAIXA01 & del")});
  const ConfigRun badClient =
      run({QStringLiteral("set"), QStringLiteral("client"), QStringLiteral("isql")});
  EXPECT_EQ(badServer.exitCode, 1) << badServer.output;
  EXPECT_NE(badServer.output.find("O nome do servidor deve ter"), std::string::npos);
  EXPECT_EQ(badClient.exitCode, 1) << badClient.output;
  // "del" and "isql" occur in the refused values but not in the accepted ones, "sqlcmd" included,
  // so finding either would mean a refused value was stored.
  EXPECT_EQ(SettingsFileText().find("del"), std::string::npos) << SettingsFileText();
  EXPECT_EQ(SettingsFileText().find("isql"), std::string::npos) << SettingsFileText();

  EXPECT_EQ(run({QStringLiteral("clear"), QStringLiteral("server")}).exitCode, 0);
  EXPECT_EQ(SettingsFileText().find("SQLEXPRESS"), std::string::npos) << SettingsFileText();
  // Clearing the server must leave its neighbour in the same file alone.
  EXPECT_NE(SettingsFileText().find("client=sqlcmd"), std::string::npos) << SettingsFileText();
}

TEST_F(ConfigCommandTest, SetsAndClearsTheConnectionLogin) {
  const auto run = [this](QStringList arguments) { return RunConfig(arguments, "", environment_); };
  const ConfigRun set =
      run({QStringLiteral("set"), QStringLiteral("connection-login"), QStringLiteral(" utilbd ")});
  EXPECT_EQ(set.exitCode, 0) << set.output;
  // The blanks around " utilbd " are trimmed: the equals sign before the name and the line break
  // after it leave no room for them. A login of one blank therefore trims to nothing and is
  // refused below.
  EXPECT_NE(SettingsFileText().find("connectionLogin=utilbd\n"), std::string::npos)
      << SettingsFileText();

  const ConfigRun blank =
      run({QStringLiteral("set"), QStringLiteral("connection-login"), QStringLiteral(" ")});
  const ConfigRun braced =
      run({QStringLiteral("set"), QStringLiteral("connection-login"), QStringLiteral("x;}")});
  EXPECT_EQ(blank.exitCode, 1) << blank.output;
  EXPECT_NE(blank.output.find("O login de conexão não pode ficar vazio."), std::string::npos);
  EXPECT_EQ(braced.exitCode, 1) << braced.output;
  EXPECT_NE(SettingsFileText().find("connectionLogin=utilbd\n"), std::string::npos)
      << "a refused login keeps the previous one";

  EXPECT_EQ(run({QStringLiteral("clear"), QStringLiteral("connection-login")}).exitCode, 0);
  EXPECT_EQ(SettingsFileText().find("connectionLogin"), std::string::npos) << SettingsFileText();
  // Clearing takes no value, so the extra word is a usage error with code 2, even though the login
  // is already gone.
  const ConfigRun extra =
      run({QStringLiteral("clear"), QStringLiteral("connection-login"), QStringLiteral("utilbd")});
  EXPECT_EQ(extra.exitCode, 2) << extra.output;
}

// Windows hands a program its arguments in the ANSI code page as well: a login holding letters
// that code page lacks must still reach the setting exactly.
TEST_F(ConfigCommandTest, AnArgumentReachesTheSettingExactly) {
  // The Western code page 1252 has É but neither Ł nor ź, so a login read from converted arguments
  // would reach the file altered.
  const QString login = QStringLiteral(u"JOSÉ_Łódź");
  const ConfigRun set = RunConfig(
      {QStringLiteral("set"), QStringLiteral("connection-login"), login}, "", environment_);
  EXPECT_EQ(set.exitCode, 0) << set.output;
  EXPECT_NE(SettingsFileText().find("connectionLogin=" + login.toStdString() + "\n"),
            std::string::npos)
      << SettingsFileText();
}

TEST_F(ConfigCommandTest, WrongArgumentsAreAUsageError) {
  // Besides missing, extra and unknown words, the rows hold settings that can't be cleared and
  // passwords given on the command line. --empty is wrong for app-login-password, though
  // sa-password and connection-password accept it.
  const QStringList cases[] = {
      {},
      {QStringLiteral("set")},
      {QStringLiteral("status"), QStringLiteral("sa-password")},
      {QStringLiteral("set"), QStringLiteral("senha")},
      {QStringLiteral("clear"), QStringLiteral("server-adapter")},
      {QStringLiteral("clear"), QStringLiteral("client")},
      {QStringLiteral("set"), QStringLiteral("server")},
      {QStringLiteral("clear"), QStringLiteral("server"), QStringLiteral("CAIXA01")},
      {QStringLiteral("set"), QStringLiteral("sa-password"), QStringLiteral("NaLinha1")},
      {QStringLiteral("apagar"), QStringLiteral("sa-password")},
      {QStringLiteral("set"), QStringLiteral("connection-login")},
      {QStringLiteral("set"), QStringLiteral("connection-password"), QStringLiteral("NaLinha1")},
      {QStringLiteral("set"), QStringLiteral("app-login-password"), QStringLiteral("--empty")},
  };
  for (const QStringList& arguments : cases) {
    // A line waits on the pipe, so a command that wrongly went on to read a password would find
    // one instead of failing for lack of input.
    const ConfigRun run = RunConfig(arguments, "Valor1\n", environment_);
    EXPECT_EQ(run.exitCode, 2) << arguments.join(QLatin1Char(' ')).toStdString();
    EXPECT_NE(run.output.find("uso: utilbd-config"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("NaLinha1"), std::string::npos) << run.output;
  }
  EXPECT_EQ(SettingsFileText(), "");
}

// The Credential Manager is part of Windows; only the Secret Service can be missing.
#ifndef _WIN32
TEST_F(ConfigCommandTest, NoCredentialStoreIsAClearFailure) {
  // Nothing creates a socket at that path in the fresh folder, so the session bus can't be reached
  // whatever the machine offers.
  environment_.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                      QStringLiteral("unix:path=") + home_.filePath(QStringLiteral("no-bus")));
  const ConfigRun set = RunConfig({QStringLiteral("set"), QStringLiteral("sa-password")},
                                  "Guardada1\n", environment_);
  const ConfigRun status = RunConfig({QStringLiteral("status")}, "", environment_);
  for (const ConfigRun& run : {set, status}) {
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("O cofre de senhas do sistema não respondeu"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("Guardada1"), std::string::npos) << run.output;
    // "definida" is also part of "não definida", so this forbids both answers: without the store,
    // the command can't tell whether a secret is set.
    EXPECT_EQ(run.output.find("definida"), std::string::npos) << run.output;
  }
}
#endif

}  // namespace
}  // namespace platform::settings
