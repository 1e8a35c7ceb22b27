// SPDX-License-Identifier: MIT
#include "scripts/import_backup.h"

#include <string>

#include "common/text.h"
#include "scripts/backup_file_list.h"
#include "scripts/login_options.h"
#include "scripts/placeholder_text.h"
#include "scripts/script_environment.h"
#include "scripts/script_error.h"
#include "scripts/script_frame.h"
#include "scripts/script_values.h"
#include "scripts/script_writer.h"
#include "scripts/server_template.h"
#include "scripts/templates.h"

namespace scripts {
namespace {

bool InCommandLineMode(const ScriptContext& context) {
  return !common::IsBlank(context.backupFileArg);
}

// What the restore needs before anything is asked: the client that runs it and the folder its
// files go to.
struct RestorePlan {
  ScriptClient client{};
  catalogue::ServerFacts server;
};

RestorePlan PlanRestore(const ScriptContext& context) {
  return {ChooseScriptClient(context.ports.settings, context.ports.system),
          RestoreFacts(context.server, context.programFilesDir)};
}

bool ConfirmImport(const ScriptContext& context, RestorePlan& plan) {
  CheckDatabaseName(context, NameUse::kReplaced);
  plan = PlanRestore(context);
  const std::string name = DatabaseName(context);
  if (InCommandLineMode(context)) return true;
  if (IsListed(context, name)) {
    return AskYes(context, "A base " + name + " já existe, Deseja importar o backup?\r" +
                               "Todos os dados da base serão perdidos.");
  }
  return AskYes(context, "Deseja importar o backup da base " + name + "?");
}

// The backup's data and log files, as the server lists them.
BackupFiles ListBackupFiles(catalogue::Query& fileList, const std::string& file) {
  fileList.Close();
  fileList.SetParameter("P_CAMINHO_BASE", file);
  try {
    fileList.Open();
  } catch (const std::exception& error) {
    throw ScriptError("Não foi possível ler o arquivo de backup " + file + ": " + error.what());
  }
  return ReadBackupFiles(fileList, file);
}

std::string SqlValue(const std::string& value) {
  return EscapedForBatch(QuotedForSql(value));
}

std::string RestoreScript(const ScriptContext& context, const RestorePlan& plan,
                          const std::string& file, const BackupFiles& files) {
  PlaceholderText text(TemplateFor(acmImportaBackup, plan.client, plan.server));
  text.Replace("LOGICAL_NAME_MDF", SqlValue(files.dataLogicalName))
      .Replace("LOGICAL_NAME_LDF", SqlValue(files.logLogicalName))
      .Replace("NOME_BASE", EscapedForBatch(DatabaseName(context)))
      .Replace("CAMINHO_BASE", SqlValue(file))
      .Replace("PARAMETRO_LOGIN", context.loginParameter)
      .Replace("%ProgramFiles%", SqlValue(context.programFilesDir))
      .Replace("SENHA_LOGIN", "%" + std::string(kAppLoginPasswordVariable) + "%");
  return FillServer(text, plan.server).Str();
}

void RunImport(const ScriptContext& given, const RestorePlan& plan) {
  const ScriptContext context = WithLineLogin(given);
  std::string file = context.backupFileArg;
  if (!InCommandLineMode(context)) {
    const auto chosen = context.ports.dialogs.OpenFile(opdArquivo(), "");
    if (!chosen) return;
    file = *chosen;
  }
  const common::CodePage codePage = ScriptCodePage(context);
  CheckScriptValues({BackupPathValue(file)}, codePage);
  // With the server's own folder, no %ProgramFiles% is left in the script.
  if (!plan.server.dataFolder) {
    CheckScriptValues({ProgramFilesValue(context.programFilesDir)}, codePage);
  }
  CheckScriptValues(ServerValues(plan.server, true), codePage);
  const BackupFiles files = ListBackupFiles(context.adqFileListeOnly, file);
  CheckScriptValues(
      {DataLogicalNameValue(files.dataLogicalName), LogLogicalNameValue(files.logLogicalName)},
      codePage);
  const auto environment = ScriptEnvironment(context.ports.settings, context.loginParameter, true,
                                             codePage, plan.client.passwordVariable);
  WriteAndLaunchScript(
      context.ports.system,
      GuardedScript(RestoreScript(context, plan, file, files), context.loginParameter, true),
      "ImportaBase.bat", environment);
}

}  // namespace

platform::FileDialogSettings opdArquivo() {
  return BackupFileDialog("Selecione um aquivo");
}

void ImportBackup(const ScriptContext& context) {
  RestorePlan plan;
  RunScriptOperation(
      context, [&] { return ConfirmImport(context, plan); }, [&] { RunImport(context, plan); });
}

bool ImportCanStart(const ScriptContext& context) {
  return PassesChecks(context, [&] {
    WithLineLogin(context);
    PlanRestore(context);
  });
}

}  // namespace scripts
