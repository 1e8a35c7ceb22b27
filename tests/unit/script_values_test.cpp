// SPDX-License-Identifier: MIT
#include "scripts/script_values.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using scripts::ScriptValue;
using Role = std::function<ScriptValue(std::string)>;

// One value put before the gate. The role is held as a function from text to ScriptValue, so one
// table can serve all the roles and each row still goes through its real factory.
struct GateCase {
  Role role;
  std::string value;
  // The outcome can depend on it: "ŠA" is refused under 850, which has no "Š", and let through
  // under 1252, which has one.
  int codePage;
  // Empty when the value is let through; otherwise a part of the refusal.
  std::string refusal;
};

// Parts of messages that several roles share. They are compared with the text shown to the user,
// so rewording a message means changing the part here as well.
const std::string kControls = "quebras de linha nem outros caracteres de controle";
const std::string kQuote = "aspas duplas";
// For the roles where a blank at an end is refused. Names of databases and servers are trimmed
// instead, so " VENDAS " and " CAIXA01 " pass.
const std::string kBlankEnds = "não pode começar nem terminar com espaços";

// The rows also fix which reason is given when a value breaks several rules. A path with both a
// line break and double quotes is refused for the line break. A name with a double quote gets the
// message about quotes, not the one about allowed characters. A name with "ł" under 850 gets the
// message about the code page, while "A€" under 1252, where the sign exists, falls to the rule for
// names.
std::vector<GateCase> Cases() {
  // The limit is 123 characters: "A" with 122 more passes and "A" with 123 more does not. "Á" with
  // 122 more takes 124 bytes in UTF-8 and still passes.
  const Role name = scripts::DatabaseNameValue;
  // A path may hold &, |, <, >, ^, ! and %, which are kept by the quotes around it or by doubling.
  // A double quote or a line break has no such way and is refused.
  const Role path = scripts::BackupPathValue;
  const Role data = scripts::DataLogicalNameValue;
  const Role log = scripts::LogLogicalNameValue;
  const Role folder = scripts::ProgramFilesValue;
  // Stricter than the logical names: letters, digits and a few signs, with no digit in front. The
  // keywords are compared without regard to case and as whole words, so "null" is refused and
  // "NULLS" passes.
  const Role password = scripts::AppLoginPasswordValue;
  // The server's name gets the narrowest rule among the roles: no accents, at most one instance
  // after a backslash and one port after a comma. "_A" with 126 letters makes 128 characters and
  // passes; one more is refused.
  const Role server = scripts::ServerNameValue;
  // The folder as the server tells it. It follows the path's rules on quotes, ends and controls,
  // so a drive root such as "C:\" is refused for its last backslash.
  const Role dataFolder = scripts::DataFolderValue;
  // The beginning of the one message that covers length, characters, instance and port, so these
  // rows tell that the rule refused the name but not which part of it did.
  const std::string serverRule = "de 1 a 128 caracteres: letras sem acento";
  return {
      {name, "VENDAS", 850, ""},
      {name, " VENDAS ", 850, ""},
      {name, "_X1@#$", 850, ""},
      {name, "NOME_BASE_2", 850, ""},
      {name, "A" + std::string(122, 'B'), 850, ""},
      {name, "A" + std::string(123, 'B'), 850, "de 1 a 123 caracteres"},
      {name, "Á" + std::string(122, 'B'), 850, ""},  // characters are counted, not bytes
      {name, "", 850, "de 1 a 123"},
      {name, "   ", 850, "de 1 a 123"},
      {name, "1VENDAS", 850, "de 1 a 123"},
      {name, "@X", 850, "de 1 a 123"},
      {name, "LOJA 1", 850, "de 1 a 123"},
      {name, "A'B", 850, "de 1 a 123"},
      {name, "A]B", 850, "de 1 a 123"},
      {name, "A%B", 850, "de 1 a 123"},
      {name, "A;B", 850, "de 1 a 123"},
      {name, "A-B", 850, "de 1 a 123"},
      {name, "A×B", 850, "de 1 a 123"},
      {name, "A\"B", 850, kQuote},
      {name, "A\nB", 850, kControls},
      {name, "Açaí", 850, ""},
      {name, "AÇAÍ", 850, ""},
      {name, "ÇA", 850, ""},
      {name, "AłB", 850, "o caractere \"ł\", que a página de código 850"},
      {name, "ŠA", 850, "\"Š\""},
      {name, "ŠA", 1252, ""},
      {name, "AçãO", 437, "\"ã\", que a página de código 437"},
      {name, "A€", 1252, "de 1 a 123"},
      {path, "C:\\copias\\D'Ávila\\cópia.bak", 850, ""},
      {path, "/tmp/Cópias/Área de Trabalho/cópia.bak", 850, ""},
      {path, "C:\\x & del *.* | more < a > b.bak", 850, ""},
      {path, "C:\\a^b!c!%PATH%%%.bak", 850, ""},
      {path, "C:\\a\\b\\", 850, "não pode terminar em \"\\\""},
      {path, "C:\\a\"b.bak", 850, kQuote},
      {path, "C:\\a\nOSQL -E -Q \"DROP DATABASE VENDAS\"\nREM .bak", 850, kControls},
      {path, "C:\\a\rb.bak", 850, kControls},
      {path, "C:\\a\tb.bak", 850, kControls},
      {path, "C:\\a.bak\n", 850, kControls},
      {path, "C:\\a\x7F.bak", 850, kControls},
      {path, "C:\\a\u0085.bak", 1252, kControls},
      {path, "C:\\€.bak", 850, "\"€\""},
      {path, "C:\\€.bak", 1252, ""},
      {data, "Vendas_Data\nOSQL -E -Q \"DROP DATABASE VENDAS\"\nREM ", 850,
       "O nome lógico do arquivo de dados do backup não pode conter " + kControls},
      {log, "x\" & del /q C:\\dados\\*.* & \"", 850,
       "O nome lógico do arquivo de log do backup não pode conter " + kQuote},
      {data, "Vendas Data's 100%", 850, ""},
      // What the gate checks is what reaches the server: a blank at an end would be lost.
      {path, " b/ta b", 850, kBlankEnds},
      {path, "C:\\copias\\vendas.bak ", 850, kBlankEnds},
      {data, " Vendas_Data", 850, kBlankEnds},
      {log, "Vendas_Log ", 850, kBlankEnds},
      {data, "Vendas_Data\xC2\xA0", 850, ""},  // a no-break space is no blank: it is kept
      {data, std::string(128, 'x'), 850, ""},
      {log, "Á" + std::string(127, 'x'), 850, ""},  // characters are counted, not bytes
      {data, std::string(129, 'x'), 850, "de 1 a 128 caracteres"},
      {log, "", 850, "de 1 a 128 caracteres"},
      {folder, "C:\\Arquivos de Programas", 850, ""},
      {folder, "C:\\Program Files\\", 850, "A pasta de programas do sistema não pode terminar"},
      {folder, "C:\\Program Files ", 850, kBlankEnds},
      {password, "Segredo1", 850, ""},
      {password, "Ñandú_1", 850, ""},
      {password, "A" + std::string(127, 'b'), 850, ""},
      {password, "A" + std::string(128, 'b'), 850, "A senha do login VELMORA deve ter de 1 a 128"},
      {password, "", 850, "de 1 a 128"},
      {password, "Senha-2024", 850, "de 1 a 128"},
      {password, "a b", 850, "de 1 a 128"},
      {password, "'; DROP DATABASE X --", 850, "de 1 a 128"},
      {password, "abc;defgh", 850, "de 1 a 128"},
      {password, "ab'cdefg", 850, "de 1 a 128"},
      {password, "2024Senha", 850, "de 1 a 128"},
      {password, " Segredo1", 850, kBlankEnds},
      {password, "Segredo1 ", 850, kBlankEnds},
      // Keywords among SP_ADDLOGIN's arguments, not passwords.
      {password, "NULL", 850, "palavra-chave"},
      {password, "null", 850, "palavra-chave"},
      {password, "DeFaUlT", 850, "palavra-chave"},
      {password, "NULLS", 850, ""},
      {password, "_DEFAULT", 850, ""},
      {password, "Sen€ha", 850, "A senha do login VELMORA tem um caractere que a página"},
      {server, "CAIXA01", 850, ""},
      {server, "CAIXA01\\SQLEXPRESS", 850, ""},
      {server, "srv-01.loja.local\\MSSQL$X_2", 850, ""},
      {server, " CAIXA01 ", 850, ""},
      {server, "_A" + std::string(126, 'b'), 850, ""},
      {server, "_A" + std::string(127, 'b'), 850, serverRule},
      {server, "", 850, serverRule},
      {server, "-Q", 850, serverRule},            // the client would take it for an option
      {server, "CAIXA01 -Q x", 850, serverRule},  // a blank splits the argument
      {server, "\\\\CAIXA01", 850, serverRule},
      {server, "CAIXA01\\", 850, serverRule},
      {server, "A\\B\\C", 850, serverRule},
      {server, "CAIXA%PATH%", 850, serverRule},
      {server, "CAIXA&del", 850, serverRule},
      // A port as clients write it: 1 to 65535, digits alone, after one comma.
      {server, "CAIXA01,1433", 850, ""},
      {server, "COMPUTADOR\\SQLEXPRESS,1433", 850, ""},
      {server, "localhost,1", 850, ""},
      {server, "localhost,65535", 850, ""},
      {server, "CAIXA,0", 850, serverRule},
      {server, "CAIXA,65536", 850, serverRule},
      {server, "CAIXA,123456", 850, serverRule},
      {server, "CAIXA,", 850, serverRule},
      {server, ",1433", 850, serverRule},
      {server, "CAIXA,14a3", 850, serverRule},
      {server, "CAIXA,+1433", 850, serverRule},
      {server, "CAIXA, 1433", 850, serverRule},
      {server, "CAIXA,1433,1", 850, serverRule},
      {server, "CAIXA\\,1433", 850, serverRule},
      {server, "CAIXA,1433 -Q x", 850, serverRule},
      {server, "CAIXAÇÃO", 850, serverRule},
      {server, "A\"B", 850, kQuote},
      {server, "A\nB", 850, kControls},
      {dataFolder, "C:\\Program Files\\Microsoft SQL Server\\MSSQL15.SQLEXPRESS\\MSSQL\\DATA", 850,
       ""},
      {dataFolder, "D:\\Dados d'Ávila 100%", 850, ""},
      {dataFolder, "C:\\", 850, "A pasta de dados do servidor não pode terminar em"},
      {dataFolder, " D:\\Dados", 850, kBlankEnds},
      {dataFolder, "C:\\x\" & del", 850, kQuote},
  };
}

// Sends each row through its factory and the gate. A failing row does not stop the others unless a
// refusal is missing altogether, as the text could not be read then.
TEST(ScriptValueGate, EachRoleKeepsItsRule) {
  for (const auto& c : Cases()) {
    const ScriptValue value = c.role(c.value);
    const auto refusal = scripts::RefusalOf(value, common::CodePage::Numbered(c.codePage));
    // An empty part stands for no refusal at all. It must be handled apart, since find("")
    // succeeds in any text and would hide a value refused by mistake.
    if (c.refusal.empty()) {
      EXPECT_EQ(refusal, std::nullopt) << value.role << ": " << c.value;
      continue;
    }
    // Asserted because the refusal is dereferenced from here on.
    ASSERT_TRUE(refusal.has_value()) << value.role << ": " << c.value;
    // The message opens with the role, so the user learns which of several values to correct.
    EXPECT_EQ(refusal->rfind(value.role, 0), 0u) << *refusal;
    EXPECT_NE(refusal->find(c.refusal), std::string::npos) << *refusal;
    // Values of up to two characters are left out: an empty one is found in any text, and a very
    // short one could stand in the message by chance.
    if (value.secret && c.value.size() > 2) {
      EXPECT_EQ(refusal->find(c.value), std::string::npos) << "the secret is never shown";
    }
  }
}

// Checks a list as an operation passes it: silence when all values pass, and an exception with the
// message of one value otherwise.
TEST(ScriptValueGate, TheFirstRefusedValueIsRaised) {
  const auto cp850 = common::CodePage::Numbered(850);
  EXPECT_NO_THROW(scripts::CheckScriptValues(
      {scripts::DatabaseNameValue("LOJA"), scripts::BackupPathValue("C:\\a.bak")}, cp850));
  try {
    // Two of the three values are refusable: the path for its double quote and the folder for its
    // last backslash. The path comes first in the list, so the message is about the path.
    scripts::CheckScriptValues(
        {scripts::DatabaseNameValue("LOJA"), scripts::BackupPathValue("C:\\a\".bak"),
         scripts::ProgramFilesValue("C:\\x\\")},
        cp850);
    // Reached when nothing was thrown; without it the test would pass in silence.
    ADD_FAILURE();
  } catch (const scripts::ScriptValueRefused& error) {
    EXPECT_EQ(std::string(error.what()),
              "O caminho do arquivo de backup não pode conter aspas duplas (\").");
  }
}

TEST(ScriptValueGate, SystemDatabasesInAnyCaseAndWithBlanks) {
  // Blanks and a tab at the ends are ignored along with case, so "\tmsdb" and "  Master " both
  // count as system databases.
  for (const std::string name : {"master", "  Master ", "TEMPDB", "msdb", "Model", "\tmsdb"}) {
    EXPECT_TRUE(scripts::IsSystemDatabase(name)) << name;
  }
  // The whole name must match. A longer name, a blank inside it or an empty text is no system
  // database.
  for (const std::string name : {"masters", "mast er", "MSDB2", "tempdb_copia", "", "VENDAS"}) {
    EXPECT_FALSE(scripts::IsSystemDatabase(name)) << name;
  }
  // The message shows the name without its outer blanks but in the case in which it was typed.
  EXPECT_EQ(scripts::SystemDatabaseRefusal("  Master "),
            "A base Master é uma base de sistema do servidor: não pode ser restaurada, recriada "
            "nem apagada.");
}

// Each function handles its own character and is tried alone. A single quote is doubled to stay
// inside an SQL text, and a percent is doubled because a batch file reads %% as one percent.
TEST(ScriptValueGate, QuotesAndPercentsAreDoubled) {
  EXPECT_EQ(scripts::QuotedForSql("C:\\D'Ávila\\x'.bak"), "C:\\D''Ávila\\x''.bak");
  // Three percents become six, including the pair around PATH, so no variable is put in its place.
  EXPECT_EQ(scripts::EscapedForBatch("C:\\100%\\%PATH%.bak"), "C:\\100%%\\%%PATH%%.bak");
}

}  // namespace
