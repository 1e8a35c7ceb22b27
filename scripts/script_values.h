#pragma once

#include <string>
#include <string_view>

namespace scripts {

// The warning shown for a database name that a script cannot carry literally.
inline constexpr std::string_view kNameRuleMessage =
    "O nome da base de dados não pode ser usado nos scripts.\r"
    "Use de 1 a 123 caracteres: o primeiro uma letra (A-Z) ou \"_\", os demais letras, "
    "dígitos, \"_\", \"@\", \"#\" ou \"$\".";

// True when the trimmed name can stand bare in a statement, a "-d" argument and a file name:
// a letter or "_" first, then letters, digits, "_", "@", "#" or "$", at most 123 characters.
bool IsScriptableDatabaseName(std::string_view name);

// Doubles every single quote, for a value that lands inside a quoted SQL text.
std::string QuotedForSql(std::string_view value);

// Doubles every "%", for a value written into a batch file, so the interpreter passes it on.
std::string EscapedForBatch(std::string_view value);

}  // namespace scripts
