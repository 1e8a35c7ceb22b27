// SPDX-License-Identifier: MIT
#include "platform/settings/setting_rules.h"

#include "common/code_page.h"
#include "common/connection_attributes.h"
#include "common/text.h"
#include "common/utf8.h"
#include "platform/os/oem_code_page.h"
#include "scripts/script_values.h"

namespace platform::settings {
namespace {

// The length of the well-formed UTF-8 sequence at the start of text, or 0 when it is
// ill-formed (overlong, a surrogate, past U+10FFFF, cut short).
std::size_t Utf8SequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
  }
  const unsigned char second = byte(1);
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
      (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90)) {
    return 0;
  }
  return length;
}

bool IsUtf8(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length = Utf8SequenceLength(text);
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

// What no password may be: each would be cut, altered or choke a script on its way.
std::optional<std::string> RefusalOfAnyPassword(std::string_view value) {
  if (value.empty()) return "A senha não pode ficar vazia.";
  if (value.size() > kMaxPasswordBytes) {
    return "A senha não pode ter mais de " + std::to_string(kMaxPasswordBytes) + " bytes.";
  }
  if (value.find('\0') != std::string_view::npos) {
    return "A senha não pode conter o caractere de controle NUL.";
  }
  if (!IsUtf8(value)) return "A senha não é texto UTF-8 válido.";
  if (common::IsBlank(value)) return "A senha não pode ser feita só de espaços.";
  // A CR left by a pipe would be part of a text no one can type.
  for (const char c : value) {
    if (static_cast<unsigned char>(c) < 32 || c == '\x7F') {
      return "A senha não pode conter quebras de linha, tabulações nem outros caracteres de "
             "controle.";
    }
  }
  return std::nullopt;
}

// The same rule as the scripts apply when they read the password: it stands bare in
// SP_ADDLOGIN once the client has split its line, in the console's code page.
std::optional<std::string> RefusalOfAppLoginPassword(std::string_view value) {
  try {
    const common::CodePage codePage = common::CodePage::Numbered(platform::os::OemCodePage());
    const auto refusal =
        scripts::RefusalOf(scripts::AppLoginPasswordValue(std::string(value)), codePage);
    if (!refusal) return std::nullopt;
    return *refusal +
           " Os scripts de restauração e de base vazia a passam sem aspas ao comando "
           "SP_ADDLOGIN.";
  } catch (const std::exception& error) {
    return error.what();
  }
}

std::optional<std::string> RefusalOfDropPassword(std::string_view value) {
  const std::string upperCased = common::UpperCase(std::string(value));
  if (upperCased == value) return std::nullopt;
  return "A senha de exclusão não pode ter letras minúsculas: o texto digitado é convertido "
         "para maiúsculas antes da comparação, e essa senha nunca conferiria. Use " +
         upperCased + " no lugar.";
}

// Braced in the connection string, a "}" would reach FreeTDS 1.3 altered.
std::optional<std::string> RefusalOfConnectionValue(std::string_view value,
                                                    const std::string& what) {
  if (common::EveryOdbcDriverReadsExactly(value)) return std::nullopt;
  return what +
         " não pode ter \"}\" quando também tem \";\", começa por \"{\" ou tem espaços nas "
         "pontas: o driver ODBC a receberia alterada.";
}

}  // namespace

std::optional<std::string> RefusalOfConnectionLogin(std::string_view login) {
  const std::string trimmed = common::Trim(login);
  if (trimmed.empty()) return "O login de conexão não pode ficar vazio.";
  if (!IsUtf8(trimmed)) return "O login de conexão não é texto UTF-8 válido.";
  const std::u32string characters = common::DecodeUtf8(trimmed);
  if (characters.size() > kMaxLoginCharacters) {
    return "O login de conexão não pode ter mais de " + std::to_string(kMaxLoginCharacters) +
           " caracteres.";
  }
  for (const char32_t c : characters) {
    if (c < 32 || c == 0x7F) {
      return "O login de conexão não pode conter caracteres de controle.";
    }
  }
  return RefusalOfConnectionValue(trimmed, "O login de conexão");
}

std::optional<std::string> RefusalOf(SettingName name, std::string_view value) {
  if (std::optional<std::string> refusal = RefusalOfAnyPassword(value)) return refusal;
  switch (name) {
    case SettingName::kSaPassword:
      return std::nullopt;
    case SettingName::kAppLoginPassword:
      return RefusalOfAppLoginPassword(value);
    case SettingName::kDropPassword:
      return RefusalOfDropPassword(value);
    case SettingName::kConnectionPassword:
      return RefusalOfConnectionValue(value, "A senha de conexão");
  }
  return std::nullopt;
}

}  // namespace platform::settings
