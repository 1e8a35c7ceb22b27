// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "catalogue/server_facts.h"
#include "scripts/placeholder_text.h"
#include "scripts/script_client.h"
#include "scripts/script_values.h"

namespace scripts {

// A template made for the client and the server: each client line calls `client.command` and,
// for a server not named after this computer, names it with "-S NOME_SERVIDOR"; with a data
// folder of its own, the restore's targets lie in "PASTA_DADOS"; "LISTA_MOVE" becomes the MOVE
// list where the server verifies a backup with it, else nothing. With OSQL on a 2000 default
// instance the template stays as it is otherwise.
std::string TemplateFor(std::string_view text, const ScriptClient& client,
                        const catalogue::ServerFacts& server);

// The facts a restore's script is made with. A 2000 default instance whose files lie in the
// folder under the program-files folder keeps that form (no data folder: the template stays);
// any other server, or one whose program-files folder is unknown, uses the server's own
// folder. Raises ScriptError when neither folder is known.
catalogue::ServerFacts RestoreFacts(const catalogue::ServerFacts& server,
                                    const std::string& programFilesDir);

// The folder a restore made with `restoreFacts` (RestoreFacts) puts its files in, as the server
// sees it: the server's own data folder, else the template's folder under `programFilesDir`.
std::string RestoreFolder(const catalogue::ServerFacts& restoreFacts,
                          const std::string& programFilesDir);

// Puts the server's name and data folder in place of their placeholders.
PlaceholderText& FillServer(PlaceholderText& text, const catalogue::ServerFacts& server);

// The server's values that reach the script, for the gate: its name, and its data folder when
// the script moves files there (the restore).
std::vector<ScriptValue> ServerValues(const catalogue::ServerFacts& server, bool movesFiles);

}  // namespace scripts
