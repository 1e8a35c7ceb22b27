// SPDX-License-Identifier: MIT
#include "scripts/create_empty_database.h"

#include <string>

#include "scripts/login_options.h"
#include "scripts/placeholder_text.h"
#include "scripts/script_environment.h"
#include "scripts/script_frame.h"
#include "scripts/script_values.h"
#include "scripts/script_writer.h"
#include "scripts/server_template.h"
#include "scripts/templates.h"

namespace scripts {
namespace {

// Creates an empty database by launching a generated batch script, in two phases handed to
// RunScriptOperation. The confirming phase checks the name, chooses the command-line client and
// asks the user; the running phase fills a template, puts the guard lines around it and launches
// it with the passwords in its environment. Both phases share one ScriptClient, which the first
// fills and the second reads, so they must run in that order.
bool ConfirmCreation(const ScriptContext& context, ScriptClient& client) {
  CheckDatabaseName(context, NameUse::kReplaced);
  client = ChooseScriptClient(context.ports.settings, context.ports.system);
  const std::string name = DatabaseName(context);
  if (IsListed(context, name)) {
    return AskYes(context, "A base " + name + " já existe, Deseja continuar a operação?\r" +
                               "Todos os dados da base serão perdidos.");
  }
  return AskYes(context, "Deseja gerar uma base vazia com o nome " + name + "?");
}

void RunCreation(const ScriptContext& given, const ScriptClient& client) {
  const ScriptContext context = WithLineLogin(given);
  const common::CodePage codePage = ScriptCodePage(context);
  CheckScriptValues(ServerValues(context.server, false), codePage);
  const auto environment = ScriptEnvironment(context.ports.settings, context.loginParameter, true,
                                             codePage, client.passwordVariable);
  PlaceholderText text(TemplateFor(acmCriaBaseVazia, client, context.server));
  // The password's placeholder becomes a reference, %UTILBD_LOGIN_PASSWORD%, which the batch
  // interpreter expands when the script runs, so the password itself is not written into the
  // script's text.
  text.Replace("NOME_BASE", EscapedForBatch(DatabaseName(context)))
      .Replace("PARAMETRO_LOGIN", context.loginParameter)
      .Replace("SENHA_LOGIN", "%" + std::string(kAppLoginPasswordVariable) + "%");
  WriteAndLaunchScript(
      context.ports.system,
      GuardedScript(FillServer(text, context.server).Str(), context.loginParameter, true),
      "GeraBaseVazia.bat", environment);
}

}  // namespace

void CreateEmptyDatabase(const ScriptContext& context) {
  ScriptClient client{};
  RunScriptOperation(
      context, [&] { return ConfirmCreation(context, client); },
      [&] { RunCreation(context, client); });
}

}  // namespace scripts
