// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QProcess>
#include <filesystem>
#include <fstream>

#include "process_run.h"
#include "temporary_instance.h"

namespace {

// Writes a batch file and runs it with the real batch runner on a fresh instance.
class BatchRunnerTest : public ::testing::Test {
 protected:
  // The extra variables are taken by value, so adding the instance below does not touch the
  // caller's list. The test's folder is the working directory, which is what Prompt() expects to
  // see.
  test::ProcessResult RunBatch(const std::string& bytes,
                               std::vector<std::pair<std::string, std::string>> extra = {}) {
    const auto script = folder_.Path() / "teste.bat";
    std::ofstream(script, std::ios::binary) << bytes;
    extra.emplace_back("UTILBD_INSTANCE", (folder_.Path() / "server").string());
    return test::RunProcess(UTILBD_CMD_PATH, {script.string()}, extra, folder_.Path().string());
  }

  // The folder is named here but not created. It appears once a command uses the server, and one
  // test relies on its absence to show that nothing ran.
  std::string Server() const { return (folder_.Path() / "server").string(); }

  // An echoed line comes after a blank line and the current folder. The path is made canonical
  // because the runner prints the resolved folder, while the temporary one may be reached through
  // a link.
  std::string Prompt() const {
    return "\n" + std::filesystem::canonical(folder_.Path()).string() + ">";
  }

  test::TemporaryFolder folder_;
};

TEST_F(BatchRunnerTest, EchoesEachLineRunsOsqlAndPauseReturnsWithoutATerminal) {
  // The variable is expanded before the line is echoed, the empty line prints nothing, and the
  // command is found in either case but echoed as written.
  const auto result = RunBatch(
      "osql -E -Q \"EXEC SP_ADDUMPDEVICE 'DISK','%NOME%DEV', 'c:\\x.bak'\"\r\n"
      "\r\n"
      "OSQL -E -Q \"EXEC SP_DROPDEVICE '%NOME%DEV'\"\r\n"
      "Pause\r\n",
      {{"NOME", "VENDAS"}});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out,
            Prompt() + "osql -E -Q \"EXEC SP_ADDUMPDEVICE 'DISK','VENDASDEV', 'c:\\x.bak'\"\n" +
                "'Disk' device added.\n" + Prompt() +
                "OSQL -E -Q \"EXEC SP_DROPDEVICE 'VENDASDEV'\"\n" + "Device dropped.\n" + Prompt() +
                "Pause\n" + "Pressione qualquer tecla para continuar. . .\n");
  EXPECT_EQ(result.err, "");
}

// Windows' NUL is a character device, which _isatty takes for a terminal; a PAUSE reading it must
// not wait for a key from the console behind it.
TEST_F(BatchRunnerTest, PauseReturnsWhenTheInputIsTheNullDevice) {
  // RunBatch() is not used here because this test has to choose the standard input itself.
  const auto script = folder_.Path() / "pausa.bat";
  std::ofstream(script, std::ios::binary) << "PAUSE\r\nREM fim\r\n";
  QProcess process;
  process.setStandardInputFile(QProcess::nullDevice());
  process.setWorkingDirectory(QString::fromStdString(folder_.Path().string()));
  process.start(QStringLiteral(UTILBD_CMD_PATH), {QString::fromStdString(script.string())});
  // Waiting returns false after 30 seconds, so a PAUSE that waits for a key fails the test and
  // does not hang it.
  ASSERT_TRUE(process.waitForFinished(30000)) << "PAUSE waited for a key";
  EXPECT_EQ(process.exitCode(), 0);
  // indexOf() gives -1 when the text is absent.
  EXPECT_NE(process.readAllStandardOutput().indexOf("Pressione qualquer tecla"), -1);
}

TEST_F(BatchRunnerTest, AnUnknownCommandIsReportedAndTheNextLineRuns) {
  const auto result = RunBatch("copiar a b\r\nPAUSE\r\n");
  EXPECT_EQ(result.err,
            "'copiar' não é reconhecido como um comando interno\n"
            "ou externo, um programa operável ou um arquivo em lotes.\n");
  // The prompt of PAUSE comes from the second line, so the script went on after the unknown
  // command.
  EXPECT_NE(result.out.find("Pressione qualquer tecla para continuar. . ."), std::string::npos);
}

TEST_F(BatchRunnerTest, ReadsTheFileInTheConsoleCodePage) {
#ifdef _WIN32
  // The system's own console code page, 850 in the tests' Brazilian locale.
  const std::pair<const char*, std::string> cases[] = {{"", "a\x87\xC6o\r\n"}};
#else
  // The same word "ação" in two encodings: ç and ã are 0x87 and 0xC6 in code page 850, and 0xE7
  // and 0xE3 in 1252. Reading with the wrong one would give other letters.
  const std::pair<const char*, std::string> cases[] = {
      {"", "a\x87\xC6o\r\n"}, {"850", "a\x87\xC6o\r\n"}, {"1252", "a\xe7\xe3o\r\n"}};
#endif
  for (const auto& [codePage, bytes] : cases) {
    const auto result = RunBatch(bytes, {{"UTILBD_OEM_CODEPAGE", codePage}});
    // Whatever the file's encoding, the output is UTF-8, both in the echoed line and in the error.
    EXPECT_EQ(result.out, Prompt() + "ação\n") << codePage;
    EXPECT_NE(result.err.find("'ação' não é reconhecido"), std::string::npos) << result.err;
  }
}

// Windows has no variable for it: the code page is the system's.
#ifndef _WIN32
TEST_F(BatchRunnerTest, AnUnsupportedCodePageIsReported) {
  // 65001 is the number Windows gives to UTF-8. The empty output shows that the runner stops
  // before it echoes the first line.
  const auto result = RunBatch("PAUSE\r\n", {{"UTILBD_OEM_CODEPAGE", "65001"}});
  EXPECT_NE(result.exitCode, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("65001"), std::string::npos) << result.err;
}
#endif

TEST_F(BatchRunnerTest, AFailedOsqlLineDoesNotStopTheScript) {
  const auto result =
      RunBatch("OSQL -E -Q \"DROP DATABASE NADA\"\r\nOSQL -E -Q \"CREATE DATABASE NADA\"\r\n");
  EXPECT_NE(result.out.find("Msg 3701"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("allocating 0.63 MB on disk 'NADA_Data'"), std::string::npos)
      << result.out;
  // The batch ends with the level of its last program. The failed DROP set it to 1, and the CREATE
  // that followed set it back to 0.
  EXPECT_EQ(result.exitCode, 0);
}

TEST_F(BatchRunnerTest, CrOnlyLineEndsEndLines) {
  // The script has a lone CR, a CR with LF, and a last line with no end at all. A CR with LF must
  // count once, or an extra line would appear.
  const auto result =
      RunBatch("REM um\rOSQL -E -Q \"CREATE DATABASE DOIS\"\rREM tres\r\nREM quatro");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out,
            Prompt() + "REM um\n" + Prompt() + "OSQL -E -Q \"CREATE DATABASE DOIS\"\n" +
                "The CREATE DATABASE process is allocating 0.63 MB on disk 'DOIS_Data'.\n"
                "The CREATE DATABASE process is allocating 0.49 MB on disk 'DOIS_Log'.\n" +
                Prompt() + "REM tres\n" + Prompt() + "REM quatro\n");
}

TEST_F(BatchRunnerTest, ErrorLevelIsTheLastExitCodeUnlessTheEnvironmentSetsIt) {
  // The @ hides the osql lines, so only the REM lines show the level. Each spells the variable in
  // another case, and all three must be expanded.
  const char* script =
      "@OSQL -E -Q \"DROP DATABASE NADA\"\r\n"
      "REM %ERRORLEVEL%\r\n"
      "@OSQL -E -X\r\n"
      "REM %errorlevel%\r\n"
      "@OSQL -E -Q \"CREATE DATABASE NOVA\"\r\n"
      "REM %ErrorLevel%\r\n";
  const auto dynamic = RunBatch(script);
  // The level is 1 after a statement that fails, 2 after an option osql does not know, and 0 after
  // a success, so a later program replaces the earlier value.
  EXPECT_NE(dynamic.out.find(Prompt() + "REM 1\n"), std::string::npos) << dynamic.out;
  EXPECT_NE(dynamic.out.find(Prompt() + "REM 2\n"), std::string::npos) << dynamic.out;
  EXPECT_NE(dynamic.out.find(Prompt() + "REM 0\n"), std::string::npos) << dynamic.out;
  EXPECT_TRUE(dynamic.err.starts_with("osql: unknown option -X\n")) << dynamic.err;
  // A real environment variable of that name hides the changing value.
  const auto fixed = RunBatch("REM %ERRORLEVEL%\r\n", {{"ERRORLEVEL", "fixo"}});
  EXPECT_EQ(fixed.out, Prompt() + "REM fixo\n");
}

// What the scripts branch with: IF ERRORLEVEL and IF DEFINED, GOTO a label or :EOF, ECHO.
TEST_F(BatchRunnerTest, BranchesAsTheInterpreterDoes) {
  // An unknown command sets the level to 1, so "falha" is a simple way to fail without a server.
  const std::string failed =
      "'falha' não é reconhecido como um comando interno\n"
      "ou externo, um programa operável ou um arquivo em lotes.\n";
  struct Case {
    const char* script;
    std::string out;
    std::string err;
    int exitCode;
  };
  // Most lines begin with @ so that only the commands' own output is compared. The expected exit
  // code is the level at the end, so scripts that begin with "falha" give 1. A missing label or a
  // syntax error also gives 1 and ends the script, which is why "depois" is not printed.
  const Case cases[] = {
      {"@falha\r\n@IF ERRORLEVEL 1 ECHO um\r\n@IF ERRORLEVEL 2 ECHO dois\r\n"
       "@IF NOT ERRORLEVEL 2 ECHO menos de dois\r\n@if not errorlevel 1 echo zero\r\n",
       "um\nmenos de dois\n", failed, 1},
      // Only a program sets the level: ECHO, REM and PAUSE keep the failure for the test.
      {"@falha\r\n@ECHO x\r\n@REM y\r\n@PAUSE\r\n@IF ERRORLEVEL 1 ECHO ainda\r\n",
       "x\nPressione qualquer tecla para continuar. . .\nainda\n", failed, 1},
      {"@GOTO Fim\r\n@ECHO pulada\r\n:FIM\r\n@ECHO fim\r\n", "fim\n", "", 0},
      {"@ECHO a\r\n@GOTO :EOF\r\n@ECHO b\r\n", "a\n", "", 0},
      // A label is looked for after the line, then from the top.
      {"@GOTO depois\r\n:antes\r\n@ECHO antes\r\n@GOTO :eof\r\n:depois\r\n@GOTO antes\r\n",
       "antes\n", "", 0},
      {"@IF DEFINED DEFINIDA ECHO sim\r\n@IF NOT DEFINED AUSENTE ECHO nao\r\n"
       "@IF DEFINED AUSENTE ECHO errado\r\n@IF NOT DEFINED definida ECHO errado\r\n",
       "sim\nnao\n", "", 0},
      {"@falha\r\n@IF ERRORLEVEL 1 GOTO erro\r\n@ECHO seguiu\r\n@GOTO :EOF\r\n:erro\r\n"
       "@ECHO parou\r\n",
       "parou\n", failed, 1},
      {"@GOTO nada\r\n@ECHO depois\r\n", "",
       "O sistema não pode encontrar o rótulo do lote especificado - nada\n", 1},
      {"@IF EXIST x ECHO a\r\n@ECHO depois\r\n", "", "A sintaxe do comando está incorreta.\n", 1},
      {"@IF ERRORLEVEL um ECHO a\r\n@ECHO depois\r\n", "", "A sintaxe do comando está incorreta.\n",
       1},
      {"@ECHO OFF\r\nREM oculta\r\nECHO visivel\r\nECHO\r\nECHO ON\r\n:rotulo\r\n"
       "IF ERRORLEVEL 1 ECHO nada\r\n",
       "visivel\nECHO está desativado.\n" + Prompt() + "IF ERRORLEVEL 1 ECHO nada\n", "", 0},
  };
  for (const Case& c : cases) {
    // DEFINIDA is set for each case, and one of them asks for it in small letters to show that
    // names ignore case. AUSENTE must stay unset in the environment.
    const auto result = RunBatch(c.script, {{"DEFINIDA", "1"}});
    EXPECT_EQ(result.out, c.out) << c.script;
    EXPECT_EQ(result.err, c.err) << c.script;
    EXPECT_EQ(result.exitCode, c.exitCode) << c.script;
  }
}

// Each refused before any line runs: the first line would create a database.
TEST_F(BatchRunnerTest, RefusesWhatTheInterpreterCannotRun) {
  // If a check came too late, this line would run and the server's folder would appear, which the
  // last expectation forbids.
  const std::string firstLine = "OSQL -E -Q \"CREATE DATABASE ANTES\"\r\n";
  const auto large = folder_.Path() / "grande.bat";
  std::ofstream(large, std::ios::binary) << firstLine;
  // Growing the file fills it with zero bytes up to 16,777,217, one byte over 16 MiB, without
  // writing them from here.
  std::filesystem::resize_file(large, 16 * 1024 * 1024 + 1);
  const auto longLine = folder_.Path() / "longa.bat";
  // "REM " is 4 characters, and with 8,188 more the line has 8,192, one over the limit of 8,191.
  std::ofstream(longLine, std::ios::binary)
      << firstLine << "REM " << std::string(8188, 'x') << "\r\n";
  // A folder and a device are not scripts, and the device would never reach an end if it were
  // read. It is left out on Windows, which has no such path.
  const std::pair<std::string, const char*> cases[] = {
      {folder_.Path().string(), "Acesso negado.\n"},
#ifndef _WIN32
      {"/dev/zero",
       "A sintaxe do nome do arquivo, do nome do diretório ou do rótulo do volume está "
       "incorreta.\n"},
#endif
      {large.string(), "Não há armazenamento suficiente disponível para processar este comando.\n"},
      {longLine.string(), "A linha de entrada é muito longa.\n"},
  };
  for (const auto& [path, complaint] : cases) {
    // The runner is started directly because these paths are not all files that RunBatch() could
    // write. The instance must still be named, or the check for its folder would prove nothing.
    const auto result = test::RunProcess(UTILBD_CMD_PATH, {path}, {{"UTILBD_INSTANCE", Server()}});
    EXPECT_EQ(result.exitCode, 1) << path;
    EXPECT_EQ(result.err, complaint) << path;
    EXPECT_EQ(result.out, "") << path;
  }
  EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "server")) << "nothing ran";
}

TEST_F(BatchRunnerTest, ALineMayHoldUpToTheLimitBeforeAndAfterExpansion) {
  // Room is left for "REM ", so the whole line has exactly 8,191 characters and is still accepted.
  const std::string longest = std::string(8191 - 4, 'y');
  const auto atLimit = RunBatch("REM " + longest + "\r\n");
  EXPECT_EQ(atLimit.exitCode, 0) << atLimit.err;
  EXPECT_EQ(atLimit.err, "");
  // Accented letters are one character each, though two bytes once read.
  const auto accented = RunBatch("REM " + std::string(8187, '\xe9') + "\r\n");
  // In UTF-8 these letters would take 16,374 bytes, so a limit counted in bytes would refuse the
  // line.
  EXPECT_EQ(accented.exitCode, 0) << accented.err;
  const auto expanded =
      RunBatch("REM antes\r\nREM %LONGA%x\r\nREM depois\r\n", {{"LONGA", longest}});
  // As written the line is short and passes the check made before the run. Expanded it has 4 +
  // 8,187 + 1 = 8,192 characters, one too many.
  EXPECT_EQ(expanded.exitCode, 1);
  EXPECT_EQ(expanded.err, "A linha de entrada é muito longa.\n");
  // The line before it had already run. The long line is not echoed, and the script ends there, so
  // "depois" is missing.
  EXPECT_EQ(expanded.out, Prompt() + "REM antes\n");
}

TEST_F(BatchRunnerTest, AMissingFileIsReported) {
  const auto result =
      test::RunProcess(UTILBD_CMD_PATH, {(folder_.Path() / "nada.bat").string()}, {});
  // Only a non-zero code is required here, while the message is compared in full.
  EXPECT_NE(result.exitCode, 0);
  EXPECT_EQ(result.err, "O sistema não pode encontrar o arquivo especificado.\n");
}

}  // namespace
