#include "platform/settings/setting_rules.h"

#include <algorithm>

#include "common/text.h"

namespace platform::settings {
namespace {

// Characters that the command interpreter or the client's argument splitting would take for
// syntax, plus blanks, control characters and anything outside ASCII, which the scripts'
// code page may not write back unchanged.
bool BreaksScriptLine(char character) {
  const auto code = static_cast<unsigned char>(character);
  if (code <= 32 || code >= 127) return true;
  return std::string_view("\"%&|<>^").find(character) != std::string_view::npos;
}

std::optional<std::string> RefusalOfAppLoginPassword(std::string_view value) {
  if (std::any_of(value.begin(), value.end(), BreaksScriptLine)) {
    return "A senha do login da aplicação não pode conter espaços, aspas duplas, %, &, |, <, >, "
           "^, caracteres de controle nem caracteres fora do ASCII: os scripts de restauração e "
           "de base vazia a passam sem aspas na linha de comando do cliente.";
  }
  if (value.back() == '\\') {
    return "A senha do login da aplicação não pode terminar em \\: na linha de comando do "
           "cliente a barra se juntaria às aspas que a seguem.";
  }
  return std::nullopt;
}

std::optional<std::string> RefusalOfDropPassword(std::string_view value) {
  const std::string upperCased = common::UpperCase(value);
  if (upperCased == value) return std::nullopt;
  return "A senha de exclusão não pode ter letras minúsculas: o texto digitado é convertido "
         "para maiúsculas antes da comparação, e essa senha nunca conferiria. Use " +
         upperCased + " no lugar.";
}

}  // namespace

std::optional<std::string> RefusalOf(SettingName name, std::string_view value) {
  if (value.empty()) return "A senha não pode ficar vazia.";
  if (common::IsBlank(value)) return "A senha não pode ser feita só de espaços.";
  switch (name) {
    case SettingName::kSaPassword:
      return std::nullopt;
    case SettingName::kAppLoginPassword:
      return RefusalOfAppLoginPassword(value);
    case SettingName::kDropPassword:
      return RefusalOfDropPassword(value);
  }
  return std::nullopt;
}

}  // namespace platform::settings
