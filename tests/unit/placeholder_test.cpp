// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scripts/placeholder_text.h"
#include "scripts/templates.h"

namespace {

// Checks placeholder substitution and the fixed script templates, without running any script. The
// substitution tests pin down trimming and the rule that inserted text is not searched again,
// first for one replacement and then for a chain of them. The template test cuts each template
// into lines with Lines and compares them with lists put together from shared blocks, such as the
// user lines or the verification lines. A change to a template's wording or line order therefore
// has to be made here as well.
struct ReplaceCase {
  std::string placeholder;
  std::string value;
  std::string text;
  std::string expected;
};

// The search is plain text, not word by word, so NOME_BASEDEV becomes VENDASDEV: the device name
// in the backup script depends on the placeholder being found inside a longer word.
TEST(ReplacePlaceholder, SinglePassWithTheTrimmedValue) {
  // The value is trimmed before it goes in, and the scan goes on behind it: with the value
  // "xNOME_BASE" two adjoining placeholders give exactly two copies, not an endless growth. An
  // empty value just removes the placeholder, which leaves two blanks in "-d  -Q". The search
  // respects case, so "nome_base" stays.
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

// The first Replace puts in the text "CAMINHO_BASE", which is itself the second step's
// placeholder. Only the one from the starting text may turn into the path; otherwise a database
// called like a placeholder would be rewritten by a later step.
TEST(ReplacePlaceholder, ALaterStepNeverSearchesAnEarlierValue) {
  const std::string text = scripts::PlaceholderText("NOME_BASE CAMINHO_BASE")
                               .Replace("NOME_BASE", "CAMINHO_BASE")
                               .Replace("CAMINHO_BASE", "C:\\x.bak")
                               .Str();
  EXPECT_EQ(text, "CAMINHO_BASE C:\\x.bak");
}

// Cuts at CR LF pairs only, so a lone CR or LF stays inside its line, where the test below can
// find it. What follows the last pair is added even when empty: "a\r\nb" gives two lines, "a\r\n"
// gives "a" and "", and an empty text gives one empty line.
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = text.find("\r\n"); end != std::string_view::npos;
       end = text.find("\r\n", start)) {
    lines.emplace_back(text.substr(start, end - start));
    // Steps over both characters of the pair, so the next line does not begin with the LF.
    start = end + 2;
  }
  lines.emplace_back(text.substr(start));
  return lines;
}

TEST(Templates, LinesAndLineBreaks) {
  for (auto text : {scripts::acmCriaBackup, scripts::acmImportaBackup,
                    scripts::acmImportaBackupNovaBase, scripts::acmCriaBaseVazia}) {
    EXPECT_NE(text.substr(text.size() - 5), "\r\n");
    for (const auto& line : Lines(text)) {
      // Lines has already taken out the complete pairs, so a CR or LF found here stands alone.
      EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    }
  }
  EXPECT_EQ(Lines(scripts::acmCriaBackup).size(), 5u);
  EXPECT_EQ(Lines(scripts::acmCriaBackup)[4], "Pause");
  // Kept under its own name because only the empty-database script uses this unconditional form;
  // both restore scripts use loginIfAbsent.
  const std::string login =
      "@OSQL PARAMETRO_LOGIN -Q \"SP_ADDLOGIN \"VELMORA\", \"SENHA_LOGIN\", \"NOME_BASE\", "
      "\"BRAZILIAN\"\"";
  // The SP_ADDUSER line has to stay at index 0, since usersIfAbsent replaces that element by
  // position. The roles follow it because a member must exist before it can be added to a role.
  std::vector<std::string> users = {
      "OSQL PARAMETRO_LOGIN -d NOME_BASE -Q \"SP_ADDUSER \"VELMORA\"\""};
  for (const char* role : {"DB_OWNER", "DB_DATAREADER", "DB_DATAWRITER", "DB_ACCESSADMIN",
                           "DB_SECURITYADMIN", "DB_DDLADMIN", "DB_BACKUPOPERATOR"}) {
    users.push_back("OSQL PARAMETRO_LOGIN -d NOME_BASE -Q \"SP_ADDROLEMEMBER \"" +
                    std::string(role) + "\", \"VELMORA\"\"");
  }
  // The restore adds only what is missing.
  const std::string loginIfAbsent =
      "@OSQL PARAMETRO_LOGIN -Q \"IF SUSER_SID('VELMORA') IS NULL EXEC SP_ADDLOGIN \"VELMORA\", "
      "\"SENHA_LOGIN\", \"NOME_BASE\", \"BRAZILIAN\"\"";
  // A copy, so that the unconditional lines remain for the empty database; only the first line
  // differs and the seven role lines are shared.
  std::vector<std::string> usersIfAbsent = users;
  usersIfAbsent[0] =
      "OSQL PARAMETRO_LOGIN -d NOME_BASE -Q \"IF USER_ID('VELMORA') IS NULL EXEC SP_ADDUSER "
      "\"VELMORA\"\"";
  // The empty database keeps its twelve lines.
  std::vector<std::string> empty = {"OSQL PARAMETRO_LOGIN -Q \"DROP DATABASE NOME_BASE\"",
                                    "OSQL PARAMETRO_LOGIN -Q \"CREATE DATABASE NOME_BASE\"", login};
  // Three lines stand in the list already; the eight user lines and the PAUSE bring it to twelve.
  empty.insert(empty.end(), users.begin(), users.end());
  empty.push_back("PAUSE");
  EXPECT_EQ(Lines(scripts::acmCriaBaseVazia), empty);

  const std::string moves =
      "MOVE 'LOGICAL_NAME_MDF' TO '%ProgramFiles%\\Microsoft SQL "
      "Server\\MSSQL\\Data\\NOME_BASE.mdf', MOVE 'LOGICAL_NAME_LDF' TO "
      "'%ProgramFiles%\\Microsoft SQL Server\\MSSQL\\Data\\NOME_BASE.LDF'";
  // The verify line sets its last three placeholders side by side with no separator, so the value
  // has to bring its own ", " to follow the file number. The restore line has that comma in its
  // fixed text and uses the bare list.
  EXPECT_EQ(scripts::kVerifyMoveList, ", " + moves);
  // The -b option makes the client return an error level when the statement fails; without it the
  // IF ERRORLEVEL line would have nothing to react to.
  const std::vector<std::string> verify = {
      "@ECHO DESCRICAO_BACKUP",
      "OSQL PARAMETRO_LOGIN -b -Q \"RESTORE VERIFYONLY FROM DISK = 'CAMINHO_BASE' WITH FILE = "
      "NUMERO_CONJUNTOOPCAO_CHECKSUMLISTA_MOVE\"",
      "IF ERRORLEVEL 1 GOTO BACKUP_NAO_VERIFICADO"};
  const std::vector<std::string> restore = {
      "OSQL PARAMETRO_LOGIN -b -Q \"RESTORE DATABASE NOME_BASE FROM DISK = 'CAMINHO_BASE' WITH "
      "FILE = NUMERO_CONJUNTO, " +
          moves + ",REPLACE\"",
      "IF ERRORLEVEL 1 GOTO RESTAURACAO_FALHOU"};
  // Ends with "@GOTO :EOF" because the failure blocks come next in the file: without the jump a
  // successful restore would run on into their messages.
  std::vector<std::string> restored = usersIfAbsent;
  restored.insert(restored.end(),
                  {"OSQL PARAMETRO_LOGIN -d NOME_BASE -Q \"sp_change_users_login 'Update_One', "
                   "'VELMORA', 'VELMORA'\"",
                   "@ECHO A base NOME_BASE foi restaurada do backup.", "PAUSE", "@GOTO :EOF"});
  // Placed last in both restore scripts, so it needs no jump after its PAUSE.
  const std::vector<std::string> notVerified = {
      ":BACKUP_NAO_VERIFICADO",
      "@ECHO Falha ao verificar o backup: a base NOME_BASE foi mantida como estava.", "PAUSE"};
  const auto concatenated = [](std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };

  // Over an existing database: verified, copied aside, replaced by the server's REPLACE, and
  // put back from its copy when that fails. No line drops the database.
  const std::vector<std::string> copy = {
      "OSQL PARAMETRO_LOGIN -b -Q \"BACKUP DATABASE NOME_BASE TO DISK = 'CAMINHO_COPIA' WITH "
      "INITCHECKSUM_COPIA\"",
      "IF ERRORLEVEL 1 GOTO COPIA_FALHOU",
      "OSQL PARAMETRO_LOGIN -b -Q \"RESTORE VERIFYONLY FROM DISK = 'CAMINHO_COPIA' WITH FILE = "
      "1CHECKSUM_COPIA\"",
      "IF ERRORLEVEL 1 GOTO COPIA_FALHOU",
      "@ECHO Cópia de segurança da base NOME_BASE: \"TEXTO_COPIA\"",
      loginIfAbsent};
  // Two ways of failing end here. A failed restore falls into putting the copy back; when that
  // fails too, the script jumps to the message that tells where the copy lies. A failed copy has
  // its own label, as the database has not been touched by then.
  const std::vector<std::string> putBack = {
      ":RESTAURACAO_FALHOU",
      "@ECHO A restauração falhou: a base NOME_BASE será reposta a partir da cópia de segurança.",
      "OSQL PARAMETRO_LOGIN -b -Q \"RESTORE DATABASE NOME_BASE FROM DISK = 'CAMINHO_COPIA' WITH "
      "REPLACE\"",
      "IF ERRORLEVEL 1 GOTO COPIA_NAO_REPOSTA",
      "@ECHO A base NOME_BASE foi reposta como estava antes da importação.",
      "PAUSE",
      "@GOTO :EOF",
      ":COPIA_NAO_REPOSTA",
      "@ECHO A base NOME_BASE não pôde ser reposta. A cópia de segurança está em \"TEXTO_COPIA\"; "
      "para importá-la, execute: utilbd \"TEXTO_COPIA\" e informe a base NOME_BASE.",
      "PAUSE",
      "@GOTO :EOF",
      ":COPIA_FALHOU",
      "@ECHO Não foi possível fazer a cópia de segurança da base NOME_BASE: nada foi alterado.",
      "PAUSE",
      "@GOTO :EOF"};
  // The order is part of the check: the steps of a good run come first and leave by "@GOTO :EOF",
  // then come the blocks reached only by their labels.
  EXPECT_EQ(Lines(scripts::acmImportaBackup),
            concatenated({verify, copy, restore, restored, putBack, notVerified}));

  // Into a new name: the login, whose default database is that one, follows the restore.
  const std::vector<std::string> failed = {
      ":RESTAURACAO_FALHOU",
      "@ECHO A restauração do backup na base NOME_BASE falhou: veja a mensagem do servidor acima.",
      "PAUSE", "@GOTO :EOF"};
  EXPECT_EQ(Lines(scripts::acmImportaBackupNovaBase),
            concatenated({verify, restore, {loginIfAbsent}, restored, failed, notVerified}));
}

}  // namespace
