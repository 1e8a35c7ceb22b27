// SPDX-License-Identifier: MIT
#include "scripts/generate_backup.h"

#include <cstdio>

#include "common/path.h"
#include "common/text.h"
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

// Backs up the database named in the box to a file the user chooses, through a launched batch
// script. After the confirmation the path gets its extension, the values meant for the script are
// checked and the passwords are read; only then is an existing file at that path renamed and the
// script written. A refusal up to that point therefore leaves the older backup under its own name.
std::string TimeStamp(const platform::LocalDateTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "_%02d_%02d_%04d_%02d_%02d_%02d_", t.day, t.month, t.year,
                t.hour, t.minute, t.second);
  return text;
}

// A path with no file needs no work. A failed rename is raised again as a ScriptError naming both
// paths, which ends the operation before the script is written.
void SetAsideExistingFile(platform::System& system, const std::string& path) {
  if (!system.FileExists(path)) return;
  const std::string target = SetAsidePath(path, system.Now());
  try {
    system.RenameNoReplace(path, target);
  } catch (const std::exception& error) {
    throw ScriptError("Não foi possível renomear o backup existente " + path + " para " + target +
                      ": " + error.what());
  }
}

std::string BackupScript(const ScriptContext& context, const ScriptClient& client,
                         const std::string& path) {
  PlaceholderText text(TemplateFor(acmCriaBackup, client, context.server));
  // The replacement of #39 by a quote reaches only the template's own text: inserted values are
  // not searched again, so a path that holds #39 keeps it.
  text.Replace("NOME_BASE", EscapedForBatch(DatabaseName(context)))
      .Replace("CAMINHO_BASE", EscapedForBatch(QuotedForSql(path)))
      .Replace("PARAMETRO_LOGIN", context.loginParameter)
      .Replace("#39", "'");
  return FillServer(text, context.server).Str();
}

void RunBackup(const ScriptContext& given, const ScriptClient& client) {
  const ScriptContext context = WithLineLogin(given);
  platform::System& system = context.ports.system;
  const auto chosen = context.ports.dialogs.SaveFile(svdArquivo(), DatabaseName(context) + ".bak");
  if (!chosen) return;
  const std::string path = BackupPath(*chosen);
  const common::CodePage codePage = ScriptCodePage(context);
  CheckScriptValues({BackupPathValue(path)}, codePage);
  CheckScriptValues(ServerValues(context.server, false), codePage);
  const auto environment = ScriptEnvironment(context.ports.settings, context.loginParameter, false,
                                             codePage, client.passwordVariable);
  SetAsideExistingFile(system, path);
  WriteAndLaunchScript(
      system, GuardedScript(BackupScript(context, client, path), context.loginParameter, false),
      "GeraCpa.bat", environment);
}

}  // namespace

platform::FileDialogSettings svdArquivo() {
  return BackupFileDialog("");
}

// The new name stays in the same folder: x.bak set aside on day 5 of month 3, 2024, at 14:07:09
// becomes Old_05_03_2024_14_07_09_x.bak.
std::string SetAsidePath(const std::string& path, const platform::LocalDateTime& now) {
  return common::FolderOfPath(path) + common::kPathSeparator + "Old" + TimeStamp(now) +
         common::FileNameOfPath(path);
}

std::string BackupPath(const std::string& chosenPath) {
  // Upper-casing makes the test ignore letter case, and it matches anywhere in the path:
  // "sales.Bak" stays as it is, "sales" becomes "sales.bak".
  if (common::UpperCase(chosenPath).find(".BAK") != std::string::npos) return chosenPath;
  return chosenPath + ".bak";
}

void GenerateBackup(const ScriptContext& context) {
  ScriptClient client{};
  RunScriptOperation(
      context,
      [&] {
        CheckDatabaseName(context, NameUse::kRead);
        client = ChooseScriptClient(context.ports.settings, context.ports.system);
        return AskYes(context, "Deseja gerar um backup da base " + DatabaseName(context) + "?");
      },
      [&] { RunBackup(context, client); });
}

}  // namespace scripts
