// SPDX-License-Identifier: MIT
#include "scripts/import_backup.h"

#include <optional>
#include <string>
#include <vector>

#include "catalogue/server_files.h"
#include "common/text.h"
#include "common/utf8.h"
#include "scripts/backup_file_list.h"
#include "scripts/backup_header.h"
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

// Restores a backup file into the named database through a generated batch script. The confirming
// phase fills a RestorePlan with the client and the server facts, and the running phase reads it.
// That phase takes the file from the argument or a dialog, asks the server for the file's sets and
// the chosen set's files, refuses targets that belong to another database, and plans a safety copy
// when the database exists. Names and paths pass CheckScriptValues before they fill the template,
// since they end up inside SQL statements on batch lines.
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
  // Filled before the command-line return below, because RunImport needs the plan in both modes.
  // An error raised here also reaches the user before any question is asked.
  plan = PlanRestore(context);
  const std::string name = DatabaseName(context);
  if (InCommandLineMode(context)) return true;
  if (IsListed(context, name)) {
    return AskYes(context, "A base " + name + " já existe, Deseja importar o backup?\r" +
                               "Todos os dados da base serão perdidos.");
  }
  return AskYes(context, "Deseja importar o backup da base " + name + "?");
}

// The open query of the backup `file`, with its parameter bound.
void OpenOnFile(catalogue::Query& query, const std::string& file) {
  query.SetParameter("P_CAMINHO_BASE", file);
  try {
    query.Open();
  } catch (const std::exception& error) {
    throw ScriptError("Não foi possível ler o arquivo de backup " + file + ": " + error.what());
  }
}

// What the restore takes of the backup file: its set and that set's data and log files.
struct BackupToRestore {
  ChosenSet set;
  BackupFiles files;
};

BackupToRestore ReadBackup(const ScriptContext& context, const std::string& file) {
  catalogue::Query header(context.ports.connection, std::string(kHeaderQuery));
  OpenOnFile(header, file);
  const ChosenSet set = ChooseBackupSet(header, file, context.server);
  // The file list depends on the set chosen from the header, so the header must be read first.
  // RESTORE FILELISTONLY describes the first set unless told otherwise; for position 3 the query
  // ends in "WITH FILE = 3".
  catalogue::Query fileList(context.ports.connection, FileListQuery(set.position));
  OpenOnFile(fileList, file);
  return {set, ReadBackupFiles(fileList, file)};
}

std::string SqlValue(const std::string& value) {
  // The quoting follows the reverse of the order in which the value is read: the batch interpreter
  // sees the line first and SQL sees the result, so SQL quoting is applied first and batch
  // escaping last.
  return EscapedForBatch(QuotedForSql(value));
}

// The server would refuse, with 1834, to write over another database's file.
void CheckFilesInUse(const std::vector<catalogue::DatabaseFile>& files, const std::string& folder,
                     const std::string& name) {
  // These are the two files the restore writes: for the folder D:\Data and the name Vendas,
  // D:\Data\Vendas.mdf and D:\Data\Vendas.LDF. Either one being in use elsewhere refuses the whole
  // import.
  for (const char* extension : {".mdf", ".LDF"}) {
    const std::string target = folder + "\\" + name + extension;
    if (const auto other = catalogue::OtherDatabaseUsing(files, target, name)) {
      throw ScriptValueRefused("O backup não pode ser restaurado na base " + name + ": o arquivo " +
                               target + ", para onde ele seria restaurado, é um arquivo da base " +
                               *other + ". Escolha outro nome para a base.");
    }
  }
}

std::vector<catalogue::DatabaseFile> FilesInUse(const ScriptContext& context) {
  try {
    return catalogue::ReadFilesInUse(context.ports.connection, context.server);
  } catch (const std::exception& error) {
    throw ScriptError(std::string("O servidor não informou os arquivos das suas bases: ") +
                      error.what());
  }
}

bool Exists(const std::vector<catalogue::DatabaseFile>& files, const std::string& name) {
  for (const catalogue::DatabaseFile& file : files) {
    // Letter case is ignored, so "vendas" finds "Vendas". The answer decides whether a safety copy
    // is planned.
    if (common::CaseFolded(file.database) == common::CaseFolded(name)) return true;
  }
  return false;
}

// One file per database, in the folder the server keeps backups in when it names one.
std::string SafetyCopyPath(const ScriptContext& context, const RestorePlan& plan,
                           const std::string& name) {
  const std::optional<std::string> backupFolder =
      catalogue::ReadBackupFolder(context.ports.connection, plan.server);
  // Without a backup folder the copy goes to the folder the restore writes to. For Vendas the file
  // is Vendas_copia_de_seguranca.bak.
  return backupFolder.value_or(RestoreFolder(plan.server, context.programFilesDir)) + "\\" + name +
         "_copia_de_seguranca.bak";
}

// The console's first line: the set restored, its database and when it was taken.
std::string Description(const ChosenSet& set) {
  // The name comes from the backup file, not from the box, and is printed on a batch line, so it
  // is escaped here.
  std::string taken = "base \"" + EscapedForBatch(set.database) + "\"";
  if (!set.date.empty()) taken += ", de " + set.date;
  // A file with one set needs no position. With three sets and the third chosen, the text gives
  // both the count 3 and the set's number 3.
  if (set.setCount == 1) return "Backup a restaurar: " + taken + ".";
  return "O arquivo tem " + std::to_string(set.setCount) +
         " conjuntos de backup; será restaurado o conjunto " + std::to_string(set.position) +
         ", o backup completo mais recente: " + taken + ".";
}

std::string RestoreScript(const ScriptContext& context, const RestorePlan& plan,
                          const std::string& file, const BackupToRestore& backup,
                          const std::optional<std::string>& safetyCopy) {
  // CHECKSUM exists from SQL Server 2005 on. The restore also needs a set that was written with
  // checksums, because RESTORE WITH CHECKSUM fails on one that has none; the safety copy is a new
  // backup, so for it the server's version is enough.
  const bool checksums = plan.server.IsAtLeast2005();
  // The presence of a safety copy path selects the template: with one, the script for an existing
  // database; without one, the script for a new database.
  PlaceholderText text(TemplateFor(safetyCopy ? acmImportaBackup : acmImportaBackupNovaBase,
                                   plan.client, plan.server));
  // The copy's path goes in twice, in two forms: CAMINHO_COPIA is quoted for SQL as well as
  // escaped, while TEXTO_COPIA is only escaped for the batch line. The description goes in first,
  // yet a database name in it that spells a later placeholder is left alone.
  text.Replace("DESCRICAO_BACKUP", Description(backup.set))
      .Replace("NUMERO_CONJUNTO", std::to_string(backup.set.position))
      .Replace("OPCAO_CHECKSUM", checksums && backup.set.hasChecksums ? ", CHECKSUM" : "")
      .Replace("CHECKSUM_COPIA", checksums ? ", CHECKSUM" : "")
      .Replace("CAMINHO_COPIA", SqlValue(safetyCopy.value_or("")))
      .Replace("TEXTO_COPIA", EscapedForBatch(safetyCopy.value_or("")))
      .Replace("LOGICAL_NAME_MDF", SqlValue(backup.files.dataLogicalName))
      .Replace("LOGICAL_NAME_LDF", SqlValue(backup.files.logLogicalName))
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
  const BackupToRestore backup = ReadBackup(context, file);
  // These names were set wherever the backup was made, so they are checked like typed input before
  // they can reach the script.
  CheckScriptValues({DataLogicalNameValue(backup.files.dataLogicalName),
                     LogLogicalNameValue(backup.files.logLogicalName),
                     BackupDatabaseNameValue(backup.set.database)},
                    codePage);
  // PlaceholderText trims what it inserts, so the script will use the trimmed name. The checks
  // below must look for that same name: " Vendas " leads to Vendas.mdf.
  const std::string name = common::Trim(DatabaseName(context));
  // One reading of the server's files serves both the check for conflicts and the test for an
  // existing database.
  const std::vector<catalogue::DatabaseFile> files = FilesInUse(context);
  CheckFilesInUse(files, RestoreFolder(plan.server, context.programFilesDir), name);
  // Stays empty for a new database, which is how RestoreScript learns that there is nothing to
  // copy first.
  std::optional<std::string> safetyCopy;
  if (Exists(files, name)) {
    safetyCopy = SafetyCopyPath(context, plan, name);
    CheckScriptValues({SafetyCopyPathValue(*safetyCopy)}, codePage);
  }
  // Read after the checks, so a refused import ends before any password is fetched for the script.
  const auto environment = ScriptEnvironment(context.ports.settings, context.loginParameter, true,
                                             codePage, plan.client.passwordVariable);
  WriteAndLaunchScript(context.ports.system,
                       GuardedScript(RestoreScript(context, plan, file, backup, safetyCopy),
                                     context.loginParameter, true),
                       "ImportaBase.bat", environment);
}

}  // namespace

std::string FileListQuery(int position) {
  return "RESTORE FILELISTONLY FROM DISK = :P_CAMINHO_BASE WITH FILE = " + std::to_string(position);
}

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
    // Both results are dropped: the calls are made for the errors they raise, which PassesChecks
    // shows. ImportBackup works the values out again for itself.
    WithLineLogin(context);
    PlanRestore(context);
  });
}

}  // namespace scripts
