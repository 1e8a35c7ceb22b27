// SPDX-License-Identifier: MIT
#include "scripts/script_environment.h"

#include <utility>

#include "scripts/login_options.h"
#include "scripts/script_error.h"
#include "scripts/script_values.h"

namespace scripts {
namespace {

// An SA login may have an empty password, stored as such; the application login never does.
std::string Required(std::optional<std::string> value, const std::string& what,
                     const std::string& settingName, bool emptyAllowed) {
  // A password that is not set is refused in either case, while one set to empty passes only with
  // emptyAllowed, as for the SA login.
  if (!value || (value->empty() && !emptyAllowed)) {
    throw ScriptError("A senha " + what + " não está configurada. Configure-a com o comando: " +
                      "utilbd-config set " + settingName);
  }
  return *value;
}

// Shared by the jumps and by the label itself, so that the two cannot drift apart.
constexpr std::string_view kOutsideProgramLabel = "FORA_DO_PROGRAMA";

std::string StopUnlessDefined(std::string_view variable) {
  return "@IF NOT DEFINED " + std::string(variable) + " GOTO " + std::string(kOutsideProgramLabel) +
         "\r\n";
}

}  // namespace

// loginParameter and createsAppLogin must be the same as those given to GuardedScript, which tests
// for the variables placed here. With "-E" and no application login the result is empty.
platform::Environment ScriptEnvironment(platform::Settings& settings,
                                        const std::string& loginParameter, bool createsAppLogin,
                                        const common::CodePage& codePage,
                                        std::string_view saPasswordVariable) {
  platform::Environment environment;
  if (loginParameter == kSaLogin) {
    environment.emplace_back(std::string(saPasswordVariable),
                             Required(settings.SaPassword(), "do login SA", "sa-password", true));
    // The guard tests this variable and not the password's own, because IF NOT DEFINED cannot tell
    // an empty password from a missing one.
    environment.emplace_back(kSaPasswordGivenVariable, "1");
  }
  if (createsAppLogin) {
    std::string password =
        Required(settings.AppLoginPassword(), "do login VELMORA", "app-login-password", false);
    // Stored only after the check, which throws on a value the script cannot hold.
    CheckScriptValues({AppLoginPasswordValue(password)}, codePage);
    environment.emplace_back(kAppLoginPasswordVariable, std::move(password));
  }
  return environment;
}

std::string GuardedScript(std::string_view script, const std::string& loginParameter,
                          bool createsAppLogin) {
  std::string guard;
  if (createsAppLogin) guard += StopUnlessDefined(kAppLoginPasswordVariable);
  if (loginParameter == kSaLogin) guard += StopUnlessDefined(kSaPasswordGivenVariable);
  // Without a guard nothing jumps to the label, so the script is returned unchanged.
  if (guard.empty()) return std::string(script);
  // The GOTO :EOF ends a normal run before the label; without it the script would fall through and
  // report that nothing was changed after doing its work.
  return guard + std::string(script) + "\r\n@GOTO :EOF\r\n:" + std::string(kOutsideProgramLabel) +
         "\r\n@ECHO Este script deve ser executado pelo programa utilbd, que lhe passa as senhas; "
         "nada foi alterado.\r\nPAUSE";
}

}  // namespace scripts
