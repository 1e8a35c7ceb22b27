// SPDX-License-Identifier: MIT
// Every executable answers --help and --version on standard output with exit status 0, and a
// wrong command line on standard error with exit status 2, naming what is wrong.
#include <gtest/gtest.h>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "app/program_arguments.h"
#include "console_bytes.h"
#include "process_run.h"
#include "temporary_instance.h"
#include "utilbd_version.h"

namespace {

// One run of a program and what it must give. An empty outStart or errStart asks for more than a
// prefix does: that stream must then have nothing on it at all.
struct MannersCase {
  const char* program;
  std::vector<std::string> arguments;
  int exitCode;
  std::string outStart;  // what standard output begins with
  std::string errStart;  // what standard error begins with
};

// Must stay above kCases, which joins it into its rows: objects of one file with dynamic
// initialization are built in the order of their definition, so a later kVersion would still be
// unbuilt when read. The newline makes the end of the version line part of the comparison.
const std::string kVersion = std::string(UTILBD_VERSION) + "\n";

// Some rows fix precedence. For osql, "-?" after a complete query still prints the help. For
// utilbd-cmd, "--" ends the options, so the "--help" behind it is a file name, and a file not
// found is exit status 1, not the 2 of a wrong command line. For utilbd-config, help is an answer
// only when it stands by itself: "status --help" and "--help set" are both refused for the extra
// argument.
const MannersCase kCases[] = {
    {UTILBD_OSQL_PATH, {"--help"}, 0, "usage: osql [--sqlcmd] [-U login id]", ""},
    {UTILBD_OSQL_PATH, {"-?"}, 0, "usage: osql [--sqlcmd] [-U login id]", ""},
    {UTILBD_OSQL_PATH, {"-E", "-Q", "x", "-?"}, 0, "usage: osql [--sqlcmd] [-U login id]", ""},
    {UTILBD_OSQL_PATH, {"--version"}, 0, "utilbd-osql " + kVersion, ""},
    {UTILBD_OSQL_PATH, {"--helpme"}, 2, "", "osql: unknown option --helpme\nusage: osql"},
    {UTILBD_OSQL_PATH, {"-Exy", "-Q", "x"}, 2, "", "osql: unknown option -Exy\nusage: osql"},
    {UTILBD_OSQL_PATH, {"-X", "-Q", "x"}, 2, "", "osql: unknown option -X\n"},
    {UTILBD_OSQL_PATH, {"-E", "-Q"}, 2, "", "osql: option -Q requires an argument\n"},
    {UTILBD_OSQL_PATH, {"-E"}, 2, "", "osql: -Q \"cmdline query\" is required\n"},
    {UTILBD_CMD_PATH, {"--help"}, 0, "uso: utilbd-cmd [--] ARQUIVO.bat", ""},
    {UTILBD_CMD_PATH, {"/?"}, 0, "uso: utilbd-cmd [--] ARQUIVO.bat", ""},
    {UTILBD_CMD_PATH, {"--version"}, 0, "utilbd-cmd " + kVersion, ""},
    {UTILBD_CMD_PATH, {}, 2, "", "utilbd-cmd: falta o arquivo em lotes\nuso: utilbd-cmd"},
    {UTILBD_CMD_PATH, {"--"}, 2, "", "utilbd-cmd: falta o arquivo em lotes\n"},
    {UTILBD_CMD_PATH, {"--rodar", "x.bat"}, 2, "", "utilbd-cmd: opção desconhecida: --rodar\n"},
    {UTILBD_CMD_PATH, {"--", "--help"}, 1, "", "O sistema não pode encontrar o arquivo"},
    {UTILBD_CONFIG_PATH,
     {"--help"},
     0,
     "uso: utilbd-config set sa-password|connection-password [--empty]",
     ""},
    {UTILBD_CONFIG_PATH, {"--version"}, 0, "utilbd-config " + kVersion, ""},
    {UTILBD_CONFIG_PATH, {}, 2, "", "utilbd-config: falta o comando\nuso: utilbd-config"},
    {UTILBD_CONFIG_PATH, {"--ajuda"}, 2, "", "utilbd-config: opção desconhecida: --ajuda\n"},
    {UTILBD_CONFIG_PATH, {"mostrar"}, 2, "", "utilbd-config: comando desconhecido: mostrar\n"},
    {UTILBD_CONFIG_PATH, {"status", "--help"}, 2, "", "utilbd-config: argumento a mais: --help\n"},
    {UTILBD_CONFIG_PATH, {"--help", "set"}, 2, "", "utilbd-config: argumento a mais: set\n"},
    {UTILBD_CONFIG_PATH,
     {"set", "senha"},
     2,
     "",
     "utilbd-config: configuração desconhecida: senha\n"},
    {UTILBD_CONFIG_PATH,
     {"set", "app-login-password", "--empty"},
     2,
     "",
     "utilbd-config: --empty só vale com \"set sa-password\" e \"set connection-password\"\n"},
    {UTILBD_CONFIG_PATH,
     {"set", "odbc-driver"},
     2,
     "",
     "utilbd-config: falta o valor de odbc-driver\n"},
    {UTILBD_SERVER_PATH, {"--help"}, 0, "uso: utilbd-server [--port N]", ""},
    {UTILBD_SERVER_PATH, {"--port", "1", "--version"}, 0, "utilbd-server " + kVersion, ""},
    {UTILBD_SERVER_PATH,
     {"--porta"},
     2,
     "",
     "utilbd-server: opção desconhecida: --porta\nuso: utilbd-server"},
    {UTILBD_SERVER_PATH, {"--port"}, 2, "", "utilbd-server: falta o valor de --port\n"},
    {UTILBD_SERVER_PATH,
     {"--port", "70000"},
     2,
     "",
     "utilbd-server: valor inválido para --port: 70000\n"},
    {UTILBD_BACKUP_PATH, {"--help"}, 0, "uso: utilbd-backup NOME PASTA [--manter N]\n", ""},
    {UTILBD_BACKUP_PATH, {"--version"}, 0, "utilbd-backup " + kVersion, ""},
    {UTILBD_BACKUP_PATH, {}, 2, "", "utilbd-backup: falta o nome da base\nuso: utilbd-backup"},
    {UTILBD_BACKUP_PATH, {"--ajuda"}, 2, "", "utilbd-backup: opção desconhecida: --ajuda\n"},
    {UTILBD_BACKUP_PATH,
     {"VENDAS", "/copias", "--manter", "0"},
     2,
     "",
     "utilbd-backup: --manter pede um número de 1 a 9999: 0\n"},
    {UTILBD_BACKUP_PATH, {"--agendados", "x"}, 2, "", "utilbd-backup: argumento a mais: x\n"},
    {UTILBD_PROGRAM_PATH, {"--help"}, 0, "uso: utilbd [ARQUIVO.bak]\n", ""},
    {UTILBD_PROGRAM_PATH, {"--version"}, 0, "utilbd " + kVersion, ""},
};

TEST(CommandLineMannersTest, EachToolAnswersHelpVersionAndWrongCommandLines) {
  // The runs get this empty folder as their working directory, so that a relative name such as
  // "--help" after "--" cannot match a file that happens to lie where the tests were started.
  test::TemporaryFolder folder;
  for (const MannersCase& c : kCases) {
    // The whole command line goes into each failure message, since many rows share a program and
    // differ only in their arguments.
    std::string shown = c.program;
    for (const std::string& argument : c.arguments) shown += " " + argument;
    const auto result = test::RunProcess(c.program, c.arguments, {}, folder.Path().string());
    EXPECT_EQ(result.exitCode, c.exitCode) << shown;
    EXPECT_TRUE(result.out.starts_with(c.outStart)) << shown << "\n" << result.out;
    EXPECT_TRUE(result.err.starts_with(c.errStart)) << shown << "\n" << result.err;
    // Every string starts with the empty string, so the prefix check above proves nothing for an
    // empty expectation; the stream is compared with "" as well.
    if (c.outStart.empty()) {
      EXPECT_EQ(result.out, "") << shown;
    }
    if (c.errStart.empty()) {
      EXPECT_EQ(result.err, "") << shown;
    }
  }
}

// The program's first argument stays a backup file, even one named --help.
TEST(CommandLineMannersTest, TheProgramAnswersOnlyASoleHelpOrVersionNamingNoFile) {
  // Calls the decision itself instead of starting the program, which for the nullptr rows would go
  // on to open as usual.
  struct Case {
    std::vector<std::string> arguments;
    bool fileExists;
    const char* answerStart;  // nullptr: the program starts as usual
  };
  // The same "--help" appears with and without a file of that name, and only the second gives
  // help. Two arguments, even two known options, are never a question for help, and "-h" is not
  // one of the options.
  const Case cases[] = {
      {{"--help"}, false, "uso: utilbd [ARQUIVO.bak]"},
      {{"--version"}, false, "utilbd 2"},
      {{"--help"}, true, nullptr},
      {{"--version"}, true, nullptr},
      {{"--help", "--version"}, false, nullptr},
      {{"vendas.bak", "--help"}, false, nullptr},
      {{"-h"}, false, nullptr},
      {{}, false, nullptr},
  };
  for (const Case& c : cases) {
    std::vector<std::string> asked;
    // Answers the question of whether the file exists from the row, without touching the disk, and
    // keeps each path asked about so that the check below can see what was looked for.
    const auto answer = app::HelpOrVersion(c.arguments, [&](const std::string& path) {
      asked.push_back(path);
      return c.fileExists;
    });
    // front() on an empty vector is undefined, and the last row has no arguments.
    const std::string shown = c.arguments.empty() ? "<none>" : c.arguments.front();
    if (c.answerStart == nullptr) {
      EXPECT_EQ(answer, std::nullopt) << shown;
    } else {
      // ASSERT leaves the test here if there is no answer, as the next line dereferences it.
      ASSERT_TRUE(answer.has_value()) << shown;
      EXPECT_TRUE(answer->starts_with(c.answerStart)) << *answer;
      // Comparing the lists as a whole shows that the sole argument was asked about exactly once
      // and unchanged, before any help was given.
      EXPECT_EQ(asked, c.arguments) << "the file is looked for first";
    }
  }
}

// The arguments are UTF-8 on every system, Windows' wide command line included.
TEST(CommandLineMannersTest, AFileIsFoundByItsUtf8Name) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // The name has letters outside ASCII and a space, and it contains "--help" without being it.
  // toStdString gives UTF-8 whatever the system's own encoding is.
  const QString name = folder.filePath(QStringLiteral("Ação --help.bak"));
  QFile file(name);
  // Opening for writing is what creates the file; it can stay empty, as only its existence is
  // asked about.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  EXPECT_TRUE(app::FileExists(name.toStdString()));
  // A folder's path counts as existing too, so FileExists is not limited to regular files.
  EXPECT_TRUE(app::FileExists(folder.path().toStdString()));
  // The name without its accents must not be found: a conversion that dropped or replaced those
  // letters could otherwise still match.
  EXPECT_FALSE(app::FileExists(folder.filePath(QStringLiteral("Acao --help.bak")).toStdString()));
}

// Redirected, each tool writes what a console would show: the console's code page on Windows
// (850 in the tests' Brazilian locale), UTF-8 elsewhere. A server message carries the name as
// typed.
TEST(ConsoleTextTest, EachToolWritesInTheConsolesCodePageWhenRedirected) {
  // onError picks the stream that is searched. It follows where the tool writes and not whether
  // the run succeeds: the refused DROP DATABASE of osql is a server message and comes on standard
  // output.
  struct Case {
    const char* program;
    std::vector<std::string> arguments;
    bool onError;
    std::string text;  // UTF-8, a part of what the tool writes
  };
  const Case cases[] = {
      {UTILBD_CONFIG_PATH, {"--ajuda"}, true, "opção desconhecida: --ajuda"},
      {UTILBD_CONFIG_PATH, {"--help"}, false, "As senhas são lidas da entrada padrão"},
      {UTILBD_CMD_PATH, {"--", "nenhum.bat"}, true, "O sistema não pode encontrar o arquivo"},
      {UTILBD_CMD_PATH, {"--help"}, false, "expandida (%NOME% pelo valor da variável"},
      {UTILBD_OSQL_PATH,
       {"-E", "-Q", "DROP DATABASE CÓPIA_AÇÃO"},
       false,
       "Cannot drop the database 'CÓPIA_AÇÃO'"},
      {UTILBD_PROGRAM_PATH, {"--help"}, false, "Utilitário de banco de dados - MSDE."},
      {UTILBD_SERVER_PATH, {"--porta"}, true, "opção desconhecida: --porta"},
      {UTILBD_BACKUP_PATH, {"--ajuda"}, true, "opção desconhecida: --ajuda"},
  };
  test::TemporaryFolder folder;
  // The osql row runs a statement and so needs an instance; the variable keeps it inside the
  // temporary folder, away from the default one of the user running the tests.
  const std::vector<std::pair<std::string, std::string>> environment = {
      {"UTILBD_INSTANCE", (folder.Path() / "server").string()}};
  for (const Case& c : cases) {
    // Output is compared as bytes, with the expected text converted to the console's encoding.
    // Decoding the output first would hide a tool that wrote in the wrong one.
    const auto result =
        test::RunProcessBytes(c.program, c.arguments, environment, folder.Path().string());
    const std::string& written = c.onError ? result.err : result.out;
    EXPECT_NE(written.find(test::ToConsoleBytes(c.text)), std::string::npos)
        << c.program << " " << c.arguments.front() << "\n"
        << written;
  }
#ifdef _WIN32
  // The bytes themselves: "ç" is 0x87 and "ã" 0xC6 in code page 850.
  const auto config = test::RunProcessBytes(UTILBD_CONFIG_PATH, {"--ajuda"}, {});
  // A hexadecimal escape runs on for as long as hexadecimal digits follow. Here "\xC6" ends at the
  // "o", which is not one; a letter from a to f in its place would be read as part of the number.
  EXPECT_NE(config.err.find("op\x87\xC6o desconhecida"), std::string::npos) << config.err;
#endif
}

#ifdef _WIN32
// utilbd.com is a console program, which cmd waits for: it answers as utilbd.exe would.
TEST(ConsoleTextTest, TheConsoleEntryAnswersHelpAndVersionAsTheProgram) {
  for (const char* argument : {"--help", "--version"}) {
    const auto entry = test::RunProcess(UTILBD_PROGRAM_CONSOLE_PATH, {argument}, {});
    const auto program = test::RunProcess(UTILBD_PROGRAM_PATH, {argument}, {});
    EXPECT_EQ(entry.exitCode, 0) << argument;
    // The two outputs are compared with each other and not with a fixed text, so the help can
    // change without this test. The check for non-empty output is needed because two programs that
    // print nothing would also be equal.
    EXPECT_EQ(entry.out, program.out) << argument;
    EXPECT_FALSE(entry.out.empty()) << argument;
  }
  // Read as bytes again: 0xA0 is "á" in code page 850, so the console entry passes the program's
  // encoded text on unchanged.
  EXPECT_NE(test::RunProcessBytes(UTILBD_PROGRAM_CONSOLE_PATH, {"--help"}, {})
                .out.find("Utilit\xA0rio de banco de dados"),
            std::string::npos);
}
#endif

// Each platform's own places and tools, never the other's.
TEST(CommandLineMannersTest, HelpNamesThisPlatformsPlacesAndTools) {
#ifdef _WIN32
  // Words that belong to the other systems. A help text is wrong here if it holds even one of
  // them, as a part of a longer word too, because the search is for a plain substring.
  const std::vector<std::string> foreign = {"~/.local", "odbcinst.ini", "$UTILBD", "terminal"};
  const std::string instance = "%LOCALAPPDATA%\\utilbd\\instance";
#else
  const std::vector<std::string> foreign = {"%LOCALAPPDATA%", "Gerenciador de Credenciais"};
  const std::string instance = "~/.local/share/utilbd/instance";
#endif
  for (const char* program :
       {UTILBD_CONFIG_PATH, UTILBD_CMD_PATH, UTILBD_OSQL_PATH, UTILBD_PROGRAM_PATH}) {
    const auto help = test::RunProcess(program, {"--help"}, {});
    // Without this check a program that failed to start would pass, since empty output names
    // nothing foreign.
    EXPECT_EQ(help.exitCode, 0) << program;
    for (const std::string& word : foreign) {
      EXPECT_EQ(help.out.find(word), std::string::npos) << program << " names " << word;
    }
  }
  // Only the help of osql has to name the instance folder; the loop above asks of the others just
  // that they name no foreign place.
  EXPECT_NE(test::RunProcess(UTILBD_OSQL_PATH, {"--help"}, {}).out.find(instance),
            std::string::npos);
}

}  // namespace
