// SPDX-License-Identifier: MIT
#include "scripts/server_template.h"

#include "common/text.h"
#include "scripts/script_error.h"
#include "scripts/script_values.h"
#include "scripts/templates.h"

namespace scripts {
namespace {

// Fits a script template to the client program and the server in two stages: TemplateFor rewrites
// the text and leaves placeholders, then FillServer puts the server's values in their place. For a
// restore, RestoreFacts decides first whether `dataFolder` stays set. That optional steers
// TemplateFor, FillServer, ServerValues and RestoreFolder alike, so all of them must get the same
// facts; otherwise a placeholder may stay unfilled or a folder go unchecked.
constexpr std::string_view kClientInTemplate = "OSQL ";
constexpr std::string_view kDataFolderInTemplate =
    "%ProgramFiles%\\Microsoft SQL Server\\MSSQL\\Data";

// The line with its client word replaced and the server named, when the line calls the client.
std::string LineFor(std::string_view line, const ScriptClient& client, const std::string& server) {
  // A leading "@" is kept, so the line that carries the password stays unechoed: "@OSQL X" becomes
  // "@", the client's command, the server option if any, and "X".
  const std::size_t at = line.starts_with('@') ? 1 : 0;
  if (line.substr(at, kClientInTemplate.size()) != kClientInTemplate) return std::string(line);
  std::string result(line.substr(0, at));
  result += client.command;
  // Both forms end in a blank because the one in kClientInTemplate is dropped with the client
  // word.
  result += server.empty() ? " " : " -S NOME_SERVIDOR ";
  result += line.substr(at + kClientInTemplate.size());
  return result;
}

// Windows folders: either separator, any letter case, no final separator.
std::string ComparableFolder(std::string_view folder) {
  std::string result = common::UpperCase(common::ReplaceAll(folder, "/", "\\"));
  while (!result.empty() && result.back() == '\\') result.pop_back();
  return result;
}

bool IsUnderProgramFiles(const std::string& dataFolder, const std::string& programFilesDir) {
  if (common::IsBlank(programFilesDir)) return false;
  // The folder is stripped of its final separator before insertion, or "C:\Programs\" would give a
  // double "\" in the middle. The result is folded again because the template's own part is in
  // mixed case.
  const std::string expected = common::ReplaceAll(kDataFolderInTemplate, "%ProgramFiles%",
                                                  ComparableFolder(programFilesDir));
  return ComparableFolder(dataFolder) == ComparableFolder(expected);
}

}  // namespace

catalogue::ServerFacts RestoreFacts(const catalogue::ServerFacts& server,
                                    const std::string& programFilesDir) {
  catalogue::ServerFacts facts = server;
  if (!server.underProgramFiles) return facts;
  // An unknown data folder is acceptable while the program-files folder is known: the template's
  // own path then serves.
  if (!server.dataFolder) {
    if (!common::IsBlank(programFilesDir)) return facts;
    throw ScriptError(
        "A pasta de dados do servidor não é conhecida: o servidor não a informou e o sistema não "
        "informa a pasta de programas.");
  }
  // Clearing the folder is what keeps the "%ProgramFiles%" path in the template.
  if (IsUnderProgramFiles(*server.dataFolder, programFilesDir)) facts.dataFolder.reset();
  return facts;
}

std::string RestoreFolder(const catalogue::ServerFacts& restoreFacts,
                          const std::string& programFilesDir) {
  if (restoreFacts.dataFolder) return *restoreFacts.dataFolder;
  return common::ReplaceAll(kDataFolderInTemplate, "%ProgramFiles%", programFilesDir);
}

std::string TemplateFor(std::string_view text, const ScriptClient& client,
                        const catalogue::ServerFacts& server) {
  std::string result;
  std::size_t start = 0;
  while (true) {
    // On the last line `end` is npos, and substr cuts the excess length to what is left; the loop
    // then stops without adding a line break.
    const std::size_t end = text.find("\r\n", start);
    result += LineFor(text.substr(start, end - start), client, server.scriptServer);
    if (end == std::string_view::npos) break;
    result += "\r\n";
    start = end + 2;
  }
  // Must come before the folder replacement: the MOVE list itself holds the "%ProgramFiles%" path,
  // which would otherwise stay in the verify line while the restore line used PASTA_DADOS.
  result = common::ReplaceAll(result, "LISTA_MOVE", server.IsAtLeast2005() ? kVerifyMoveList : "");
  if (server.dataFolder) result = common::ReplaceAll(result, kDataFolderInTemplate, "PASTA_DADOS");
  return result;
}

PlaceholderText& FillServer(PlaceholderText& text, const catalogue::ServerFacts& server) {
  text.Replace("NOME_SERVIDOR", server.scriptServer);
  if (server.dataFolder) {
    // The folder lands inside a quoted SQL text in a batch line, so it needs both doublings. The
    // server's name needs neither, as its rule admits no "'" and no "%".
    text.Replace("PASTA_DADOS", EscapedForBatch(QuotedForSql(*server.dataFolder)));
  }
  return text;
}

std::vector<ScriptValue> ServerValues(const catalogue::ServerFacts& server, bool movesFiles) {
  std::vector<ScriptValue> values;
  // An empty name is left out because the gate would refuse it, and TemplateFor writes no "-S" for
  // it.
  if (!server.scriptServer.empty()) values.push_back(ServerNameValue(server.scriptServer));
  if (movesFiles && server.dataFolder) values.push_back(DataFolderValue(*server.dataFolder));
  return values;
}

}  // namespace scripts
