// SPDX-License-Identifier: MIT
#include "scripts/script_environment.h"

#include <utility>

#include "common/text.h"
#include "scripts/login_options.h"
#include "scripts/script_error.h"
#include "scripts/script_values.h"

namespace scripts {
namespace {

// An SA login may have an empty password, stored as such; the application login never does.
std::string Required(std::optional<std::string> value, const std::string& what,
                     const std::string& settingName, bool emptyAllowed) {
  // Unset and empty are different cases: an unset password is refused for both logins, an empty
  // one only when emptyAllowed is false.
  if (!value || (value->empty() && !emptyAllowed)) {
    throw ScriptError("A senha " + what + " não está configurada. Configure-a com o comando: " +
                      "utilbd-config set " + settingName);
  }
  return *value;
}

constexpr std::string_view kOutsideProgramLabel = "FORA_DO_PROGRAMA";

std::string StopUnlessDefined(std::string_view variable) {
  // The leading @ keeps the line from being echoed. Each guard ends its own line, so several can
  // be joined in front of a script.
  return "@IF NOT DEFINED " + std::string(variable) + " GOTO " + std::string(kOutsideProgramLabel) +
         "\r\n";
}

}  // namespace

std::string LineLoginOptions(platform::Settings& settings, platform::System& system,
                             const std::string& loginParameter) {
  // Expects the login box's own parameter. The rewritten "-USA -P" no longer equals kSaLogin and
  // would be handled as a Windows login, so the result must not be passed in again.
  if (loginParameter == kSaLogin) {
    const std::optional<std::string> password = settings.SaPassword();
    // An unset password leaves "-USA" as it is; ScriptEnvironment then raises the error for it.
    return password && password->empty() ? std::string(kSaLoginWithoutPassword) : loginParameter;
  }
  if (system.ScriptsTrustedLogin() == platform::TrustedScriptLogin::kConnectionLogin) {
    const std::optional<std::string> login = settings.ConnectionLogin();
    if (!login || common::IsBlank(*login)) {
      throw ScriptError(
          "As linhas \"Windows NT\" dos scripts entram no servidor com o login de conexão do "
          "programa, que não está configurado. Configure-o com os comandos: utilbd-config set "
          "connection-login NOME e utilbd-config set connection-password");
    }
  }
  return loginParameter;
}

platform::Environment ScriptEnvironment(platform::Settings& settings,
                                        const std::string& loginParameter, bool createsAppLogin,
                                        const common::CodePage& codePage,
                                        std::string_view saPasswordVariable) {
  platform::Environment environment;
  // False for "-USA -P", which carries its empty password on the line, so neither SA variable is
  // set for that form.
  if (loginParameter == kSaLogin) {
    environment.emplace_back(std::string(saPasswordVariable),
                             Required(settings.SaPassword(), "do login SA", "sa-password", true));
    environment.emplace_back(kSaPasswordGivenVariable, "1");
  }
  if (createsAppLogin) {
    std::string password =
        Required(settings.AppLoginPassword(), "do login VELMORA", "app-login-password", false);
    CheckScriptValues({AppLoginPasswordValue(password)}, codePage);
    environment.emplace_back(kAppLoginPasswordVariable, std::move(password));
  }
  return environment;
}

std::string GuardedScript(std::string_view script, const std::string& loginParameter,
                          bool createsAppLogin) {
  std::string guard;
  // These two tests must match the ones in ScriptEnvironment. A guard on a variable that was not
  // set there would stop a script launched by the program itself.
  if (createsAppLogin) guard += StopUnlessDefined(kAppLoginPasswordVariable);
  if (loginParameter == kSaLogin) guard += StopUnlessDefined(kSaPasswordGivenVariable);
  // A script that needs no password, such as a backup with "-E", is returned without guard or
  // closing lines.
  if (guard.empty()) return std::string(script);
  // GOTO :EOF ends a normal run before the label, so the message below it appears only when a
  // guard has jumped there. PAUSE keeps the console open for it to be read.
  return guard + std::string(script) + "\r\n@GOTO :EOF\r\n:" + std::string(kOutsideProgramLabel) +
         "\r\n@ECHO Este script deve ser executado pelo programa utilbd, que lhe passa as senhas; "
         "nada foi alterado.\r\nPAUSE";
}

}  // namespace scripts
