#include "scripts/create_empty_database.h"

#include <string>

#include "scripts/login_options.h"
#include "scripts/placeholder_text.h"
#include "scripts/script_environment.h"
#include "scripts/script_frame.h"
#include "scripts/script_values.h"
#include "scripts/script_writer.h"
#include "scripts/templates.h"

namespace scripts {
namespace {

bool ConfirmCreation(const ScriptContext& context) {
  CheckDatabaseName(context, NameUse::kReplaced);
  const std::string name = DatabaseName(context);
  if (IsListed(context, name)) {
    return AskYes(context, "A base " + name + " já existe, Deseja continuar a operação?\r" +
                               "Todos os dados da base serão perdidos.");
  }
  return AskYes(context, "Deseja gerar uma base vazia com o nome " + name + "?");
}

void RunCreation(const ScriptContext& context) {
  const auto environment = ScriptEnvironment(context.ports.settings, context.loginParameter, true,
                                             ScriptCodePage(context));
  const std::string text =
      PlaceholderText(acmCriaBaseVazia)
          .Replace("NOME_BASE", EscapedForBatch(DatabaseName(context)))
          .Replace("PARAMETRO_LOGIN", context.loginParameter)
          .Replace("SENHA_LOGIN", "%" + std::string(kAppLoginPasswordVariable) + "%")
          .Str();
  WriteAndLaunchScript(context.ports.system, text, "GeraBaseVazia.bat", environment);
}

}  // namespace

void CreateEmptyDatabase(const ScriptContext& context) {
  RunScriptOperation(
      context, [&] { return ConfirmCreation(context); }, [&] { RunCreation(context); });
}

}  // namespace scripts
