// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scripts/placeholder_text.h"
#include "scripts/templates.h"

namespace {

// Checks how placeholders in script templates are replaced, and pins the line structure of the
// templates themselves. The replacement cases run from a table of placeholder, value, input and
// expected text. The template tests split each text at its line breaks and compare lines by index,
// so adding, removing or moving a template line means adapting the indexes here. They also tie the
// templates to each other, since the restore script contains the steps of the empty-database
// script.
struct ReplaceCase {
  std::string placeholder;
  std::string value;
  std::string text;
  std::string expected;
};

TEST(ReplacePlaceholder, SinglePassWithTheTrimmedValue) {
  // There are no word boundaries, so NOME_BASEDEV becomes VENDASDEV. The value is trimmed, and the
  // search goes on behind the inserted text: replacing with xNOME_BASE does not loop, and two
  // adjacent placeholders give two values. Case matters, so nome_base stays.
  const std::vector<ReplaceCase> cases = {
      {"NOME_BASE", "VENDAS", "DROP NOME_BASE; NOME_BASEDEV", "DROP VENDAS; VENDASDEV"},
      {"NOME_BASE", "  VENDAS \t", "[NOME_BASE]", "[VENDAS]"},
      {"NOME_BASE", "NOME_BASE_2", "a NOME_BASE b NOME_BASE", "a NOME_BASE_2 b NOME_BASE_2"},
      {"NOME_BASE", "xNOME_BASE", "NOME_BASENOME_BASE", "xNOME_BASExNOME_BASE"},
      {"NOME_BASE", "", "-d NOME_BASE -Q", "-d  -Q"},
      {"NOME_BASE", "X", "no placeholder", "no placeholder"},
      {"NOME_BASE", "X", "nome_base", "nome_base"},
      {"#39", "'", "#39#39#39", "'''"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(scripts::ReplacePlaceholder(c.placeholder, c.value, c.text), c.expected) << c.text;
  }
}

TEST(ReplacePlaceholder, ALaterStepNeverSearchesAnEarlierValue) {
  // The first step inserts the word CAMINHO_BASE as a value. The second step replaces only the
  // CAMINHO_BASE of the template; calling ReplacePlaceholder twice on a plain string would have
  // replaced both.
  const std::string text = scripts::PlaceholderText("NOME_BASE CAMINHO_BASE")
                               .Replace("NOME_BASE", "CAMINHO_BASE")
                               .Replace("CAMINHO_BASE", "C:\\x.bak")
                               .Str();
  EXPECT_EQ(text, "CAMINHO_BASE C:\\x.bak");
}

// Splits at CR LF pairs only, so a lone CR or LF stays inside a line where the caller can find it.
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = text.find("\r\n"); end != std::string_view::npos;
       end = text.find("\r\n", start)) {
    lines.emplace_back(text.substr(start, end - start));
    start = end + 2;
  }
  // The rest is added even if it is empty, so n breaks give n + 1 lines and an empty text gives
  // one empty line.
  lines.emplace_back(text.substr(start));
  return lines;
}

TEST(Templates, LinesAndLineBreaks) {
  for (auto text : {scripts::acmCriaBackup, scripts::acmImportaBackup, scripts::acmCriaBaseVazia}) {
    EXPECT_NE(text.substr(text.size() - 5), "\r\n");
    for (const auto& line : Lines(text)) {
      EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    }
  }
  EXPECT_EQ(Lines(scripts::acmCriaBackup).size(), 5u);
  const auto restore = Lines(scripts::acmImportaBackup);
  // An ASSERT, because the fixed indexes and iterator ranges below need all twenty lines.
  ASSERT_EQ(restore.size(), 20u);
  // The backup is verified first, and a failure skips every line that changes the server.
  EXPECT_EQ(
      restore[0],
      "OSQL PARAMETRO_LOGIN -b -Q \"RESTORE VERIFYONLY FROM DISK = 'CAMINHO_BASE'LISTA_MOVE\"");
  EXPECT_EQ(restore[1], "IF ERRORLEVEL 1 GOTO BACKUP_NAO_VERIFICADO");
  EXPECT_EQ(restore[2], "OSQL PARAMETRO_LOGIN -Q \"DROP DATABASE NOME_BASE\"");
  auto empty = std::vector<std::string>(restore.begin() + 2, restore.begin() + 13);
  empty.push_back("PAUSE");
  EXPECT_EQ(Lines(scripts::acmCriaBaseVazia), empty);
  EXPECT_EQ(restore[4],
            "@OSQL PARAMETRO_LOGIN -Q \"SP_ADDLOGIN \"VELMORA\", \"SENHA_LOGIN\", \"NOME_BASE\", "
            "\"BRAZILIAN\"\"");
  // The same list is expected in the restore line and in the verification, so the backup is
  // verified against the very targets the restore will use.
  const std::string moves =
      "MOVE 'LOGICAL_NAME_MDF' TO '%ProgramFiles%\\Microsoft SQL "
      "Server\\MSSQL\\Data\\NOME_BASE.mdf', MOVE 'LOGICAL_NAME_LDF' TO "
      "'%ProgramFiles%\\Microsoft SQL Server\\MSSQL\\Data\\NOME_BASE.LDF'";
  EXPECT_EQ(restore[13],
            "OSQL PARAMETRO_LOGIN -Q \"RESTORE DATABASE NOME_BASE FROM DISK = 'CAMINHO_BASE' "
            "WITH " +
                moves + ",REPLACE\"");
  EXPECT_EQ(scripts::kVerifyMoveList, " WITH " + moves);
  EXPECT_EQ(Lines(scripts::acmCriaBackup)[4], "Pause");
  // GOTO :EOF ends a successful run before the label; without it the failure message would follow
  // every restore.
  EXPECT_EQ(std::vector<std::string>(restore.begin() + 15, restore.end()),
            (std::vector<std::string>{
                "PAUSE", "@GOTO :EOF", ":BACKUP_NAO_VERIFICADO",
                "@ECHO Falha ao verificar o backup: a base NOME_BASE foi mantida como estava.",
                "PAUSE"}));
}

}  // namespace
