// SPDX-License-Identifier: MIT
// Every executable answers --help and --version on standard output with exit status 0, and a
// wrong command line on standard error with exit status 2, naming what is wrong.
#include <gtest/gtest.h>

#include "app/program_arguments.h"
#include "process_run.h"
#include "temporary_instance.h"
#include "utilbd_version.h"

namespace {

struct MannersCase {
  const char* program;
  std::vector<std::string> arguments;
  int exitCode;
  std::string outStart;  // what standard output begins with
  std::string errStart;  // what standard error begins with
};

const std::string kVersion = std::string(UTILBD_VERSION) + "\n";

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
    {UTILBD_CONFIG_PATH, {"--help"}, 0, "uso: utilbd-config set sa-password [--empty]", ""},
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
     "utilbd-config: --empty só vale com \"set sa-password\"\n"},
    {UTILBD_CONFIG_PATH,
     {"set", "odbc-driver"},
     2,
     "",
     "utilbd-config: falta o valor de odbc-driver\n"},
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
  test::TemporaryFolder folder;
  for (const MannersCase& c : kCases) {
    std::string shown = c.program;
    for (const std::string& argument : c.arguments) shown += " " + argument;
    const auto result = test::RunProcess(c.program, c.arguments, {}, folder.Path().string());
    EXPECT_EQ(result.exitCode, c.exitCode) << shown;
    EXPECT_TRUE(result.out.starts_with(c.outStart)) << shown << "\n" << result.out;
    EXPECT_TRUE(result.err.starts_with(c.errStart)) << shown << "\n" << result.err;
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
  struct Case {
    std::vector<std::string> arguments;
    bool fileExists;
    const char* answerStart;  // nullptr: the program starts as usual
  };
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
    const auto answer = app::HelpOrVersion(c.arguments, [&](const std::string& path) {
      asked.push_back(path);
      return c.fileExists;
    });
    const std::string shown = c.arguments.empty() ? "<none>" : c.arguments.front();
    if (c.answerStart == nullptr) {
      EXPECT_EQ(answer, std::nullopt) << shown;
    } else {
      ASSERT_TRUE(answer.has_value()) << shown;
      EXPECT_TRUE(answer->starts_with(c.answerStart)) << *answer;
      EXPECT_EQ(asked, c.arguments) << "the file is looked for first";
    }
  }
}

}  // namespace
