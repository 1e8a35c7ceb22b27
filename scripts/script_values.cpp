// SPDX-License-Identifier: MIT
#include "scripts/script_values.h"

#include <array>
#include <utility>

#include "common/connection_attributes.h"
#include "common/text.h"
#include "common/utf8.h"

namespace scripts {
namespace {

// Builds the values that end up in scripts and decides whether each may go there. The factory
// functions pair a text with its role, its place and its limits. CheckScriptValues hands each
// value to RefusalOf, which returns a message for the first rule broken, and turns that message
// into an exception. QuotedForSql and EscapedForBatch check nothing: they only double characters,
// so a value needs both the gate and the doubling its place calls for. No state is kept between
// calls.
constexpr std::size_t kNameLength = 123;
constexpr std::size_t kPasswordLength = 128;
constexpr std::size_t kServerNameLength = 128;
// The server's sysname: a logical file name has at most 128 characters.
constexpr std::size_t kLogicalNameLength = 128;

// With maxLength 0 the length goes unchecked, so even an empty text passes; the logical names give
// a limit and so must not be empty. Being untrimmed, a text with a blank at either end is refused.
ScriptValue Quoted(std::string role, std::string text, std::size_t maxLength = 0) {
  return {std::move(role), std::move(text), ValuePlace::kQuoted, maxLength, false, false};
}

// The second range takes in DEL and C1: 0x85 is a control character here, 0xA0 is not.
bool IsControl(char32_t c) {
  return c < 32 || (c >= 0x7F && c <= 0x9F);
}

bool IsDigit(char32_t c) {
  return c >= U'0' && c <= U'9';
}

bool IsLaterNameCharacter(char32_t c, const common::CodePage& codePage) {
  return codePage.HoldsLetter(c) || IsDigit(c) || c == U'_' || c == U'@' || c == U'#' || c == U'$';
}

// Takes decoded characters, not bytes, so that an accented letter counts once against maxLength:
// "ção" is 3 characters but 5 bytes in UTF-8. The first character has the narrower rule, so
// "1BASE" and "#BASE" fail while "BASE#1" passes.
bool KeepsNameRule(const std::u32string& name, std::size_t maxLength,
                   const common::CodePage& codePage) {
  if (name.empty() || name.size() > maxLength) return false;
  if (!codePage.HoldsLetter(name[0]) && name[0] != U'_') return false;
  for (const char32_t c : name) {
    if (!IsLaterNameCharacter(c, codePage)) return false;
  }
  return true;
}

bool IsAsciiLetterOrDigit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Lets a "\" through wherever it stands; KeepsServerNameRule limits its number and position before
// it calls this.
bool IsServerNameCharacter(char c) {
  return IsAsciiLetterOrDigit(c) || c == '_' || c == '-' || c == '.' || c == '$' || c == '\\';
}

// The limit covers the whole text, port included. Counting bytes is enough, since any character
// outside ASCII fails the later tests anyway.
bool KeepsServerNameRule(const std::string& given, std::size_t maxLength) {
  if (given.size() > maxLength) return false;
  const std::size_t comma = given.find(',');
  // The split is at the first comma, so in "PC,1433,5" the port would be "1433,5", which is not
  // digits alone and is refused.
  if (comma != std::string::npos &&
      !common::IsPortNumber(std::string_view(given).substr(comma + 1)))
    return false;
  // Without a comma the npos makes this the whole text.
  const std::string name = given.substr(0, comma);
  if (name.empty()) return false;
  if (!IsAsciiLetterOrDigit(name[0]) && name[0] != '_') return false;
  const std::size_t backslash = name.find('\\');
  // Refuses an empty instance name and a second "\". In "PC\" the backslash is at 2 and the size
  // is 3, so 2 + 1 meets the end. A leading "\" has already failed the first-character test.
  if (backslash != std::string::npos &&
      (backslash + 1 == name.size() || name.find('\\', backslash + 1) != std::string::npos)) {
    return false;
  }
  for (const char c : name) {
    if (!IsServerNameCharacter(c)) return false;
  }
  return true;
}

std::string ServerNameRefusal(const ScriptValue& value) {
  return value.role + " deve ter de 1 a " + std::to_string(value.maxLength) +
         " caracteres: letras sem acento, dígitos, \"_\", \"-\", \".\" ou \"$\", o primeiro "
         "uma letra, um dígito ou \"_\", e no máximo uma \"\\\" antes do nome da instância; "
         "depois, \",PORTA\" com uma porta de 1 a 65535.";
}

std::string CodePageRefusal(const ScriptValue& value, char32_t character,
                            const common::CodePage& codePage) {
  const std::string codePageName =
      "a página de código " + std::to_string(codePage.Number()) + " dos scripts não representa.";
  // The character is left out of the message for a secret, which would otherwise show part of the
  // password, and for an ill-formed one, which has no text worth showing.
  if (value.secret || character == common::kIllFormed) {
    return value.role + " tem um caractere que " + codePageName;
  }
  std::string shown;
  common::AppendUtf8(shown, character);
  return value.role + " tem o caractere \"" + shown + "\", que " + codePageName;
}

std::string NameRuleRefusal(const ScriptValue& value) {
  return value.role + " deve ter de 1 a " + std::to_string(value.maxLength) +
         " caracteres: o primeiro uma letra ou \"_\", os demais letras, dígitos, \"_\", \"@\", "
         "\"#\" ou \"$\" (sem espaços nem outros sinais).";
}

}  // namespace

// Trimmed: RefusalOf judges " VENDAS " as "VENDAS", so code that inserts this name must trim it as
// well, or the script carries a text that was not checked.
ScriptValue DatabaseNameValue(std::string name) {
  return {"O nome da base de dados", std::move(name), ValuePlace::kBare, kNameLength, false, true};
}
ScriptValue BackupPathValue(std::string path) {
  return Quoted("O caminho do arquivo de backup", std::move(path));
}
ScriptValue DataLogicalNameValue(std::string name) {
  return Quoted("O nome lógico do arquivo de dados do backup", std::move(name), kLogicalNameLength);
}
ScriptValue LogLogicalNameValue(std::string name) {
  return Quoted("O nome lógico do arquivo de log do backup", std::move(name), kLogicalNameLength);
}
ScriptValue ProgramFilesValue(std::string folder) {
  return Quoted("A pasta de programas do sistema", std::move(folder));
}
ScriptValue ServerNameValue(std::string name) {
  return {"O nome do servidor", std::move(name), ValuePlace::kServer,
          kServerNameLength,    false,           true};
}
ScriptValue DataFolderValue(std::string folder) {
  return Quoted("A pasta de dados do servidor", std::move(folder));
}
ScriptValue SafetyCopyPathValue(std::string path) {
  return Quoted("O caminho da cópia de segurança", std::move(path));
}
ScriptValue BackupDatabaseNameValue(std::string name) {
  return Quoted("O nome da base gravado no backup", std::move(name), kLogicalNameLength);
}
ScriptValue AppLoginPasswordValue(std::string password) {
  // Secret, and not trimmed: a blank at an end is refused rather than silently dropped, which
  // would create the login with another password than the one given.
  ScriptValue value{"A senha do login VELMORA",
                    std::move(password),
                    ValuePlace::kBare,
                    kPasswordLength,
                    true,
                    false};
  value.procedureArgument = true;
  return value;
}

// The tests shared by all places come first, then one branch for each place. The server and bare
// branches always return, so whatever passes them is a quoted value.
std::optional<std::string> RefusalOf(const ScriptValue& value, const common::CodePage& codePage) {
  // Runs over the text before trimming, so a line break at the end of a trimmed value is refused
  // too.
  for (const char32_t c : common::DecodeUtf8(value.text)) {
    if (IsControl(c)) {
      return value.role + " não pode conter quebras de linha nem outros caracteres de controle.";
    }
    if (c == U'"') return value.role + " não pode conter aspas duplas (\").";
  }
  const std::string inserted = value.trimmed ? common::Trim(value.text) : value.text;
  // Can only fail for an untrimmed value; for the others the blanks are already gone.
  if (inserted != common::Trim(inserted)) {
    return value.role + " não pode começar nem terminar com espaços.";
  }
  // Comes before the rules of each place so that the message can name the offending character
  // instead of reciting the whole name rule.
  if (const auto unheld = codePage.FirstUnheld(inserted)) {
    return CodePageRefusal(value, *unheld, codePage);
  }
  if (value.place == ValuePlace::kServer) {
    if (KeepsServerNameRule(inserted, value.maxLength)) return std::nullopt;
    return ServerNameRefusal(value);
  }
  // Must precede the bare branch: "null" is four letters and would satisfy the name rule there.
  if (value.procedureArgument && (common::EqualsIgnoringAsciiCase(inserted, "NULL") ||
                                  common::EqualsIgnoringAsciiCase(inserted, "DEFAULT"))) {
    return value.role +
           " não pode ser uma palavra-chave do SQL: o comando SP_ADDLOGIN a tomaria por outro "
           "valor e criaria o login sem essa senha.";
  }
  if (value.place == ValuePlace::kBare) {
    if (KeepsNameRule(common::DecodeUtf8(inserted), value.maxLength, codePage)) return std::nullopt;
    return NameRuleRefusal(value);
  }
  // Counted in characters. With a maxLength of 128, lengths 0 and 129 are refused and 1 and 128
  // pass.
  const std::size_t length = common::DecodeUtf8(inserted).size();
  if (value.maxLength != 0 && (length == 0 || length > value.maxLength)) {
    return value.role + " deve ter de 1 a " + std::to_string(value.maxLength) + " caracteres.";
  }
  // The emptiness test guards back(), which is undefined on an empty string; a path without a
  // maxLength can get here empty. A bare root such as "C:\" is refused.
  if (!inserted.empty() && inserted.back() == '\\') {
    return value.role + " não pode terminar em \"\\\".";
  }
  return std::nullopt;
}

void CheckScriptValues(const std::vector<ScriptValue>& values, const common::CodePage& codePage) {
  for (const ScriptValue& value : values) {
    if (auto refusal = RefusalOf(value, codePage)) throw ScriptValueRefused(*refusal);
  }
}

bool IsSystemDatabase(std::string_view name) {
  static constexpr std::array<std::string_view, 4> kSystemDatabases = {"master", "model", "msdb",
                                                                       "tempdb"};
  const std::string trimmed = common::Trim(name);
  // Compares whole names: " Master " matches, "master2" does not.
  for (const std::string_view system : kSystemDatabases) {
    if (common::EqualsIgnoringAsciiCase(trimmed, system)) return true;
  }
  return false;
}

std::string SystemDatabaseRefusal(std::string_view name) {
  return "A base " + common::Trim(name) +
         " é uma base de sistema do servidor: não pode ser restaurada, recriada nem apagada.";
}

// "D'OESTE" becomes "D''OESTE", which the server reads back as a single quote inside the text.
std::string QuotedForSql(std::string_view value) {
  return common::ReplaceAll(value, "'", "''");
}

// "100%" becomes "100%%". It touches other characters than QuotedForSql, so the two can be applied
// in either order.
std::string EscapedForBatch(std::string_view value) {
  return common::ReplaceAll(value, "%", "%%");
}

}  // namespace scripts
