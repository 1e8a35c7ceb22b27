// SPDX-License-Identifier: MIT
#include "scripts/script_client.h"

#include <string>

#include "scripts/script_error.h"

namespace scripts {
namespace {

// Picks the command-line client that will run a script, from the setting and from what the system
// offers. A client named in the setting is used or refused, with no fallback to the other one;
// only "auto" tries both.
ScriptClient Offered(platform::System& system, const ScriptClient& client) {
  if (system.OffersClient(std::string(client.command))) return client;
  throw ScriptError("O cliente " + std::string(client.command) +
                    " do servidor não foi encontrado. Instale-o, ou escolha o outro com o "
                    "comando: utilbd-config set client osql|sqlcmd|auto");
}

}  // namespace

ScriptClient ChooseScriptClient(platform::Settings& settings, platform::System& system) {
  const std::string choice = settings.ClientChoice();
  if (choice == "osql") return Offered(system, kOsqlClient);
  if (choice == "sqlcmd") return Offered(system, kSqlcmdClient);
  // The comparison is exact, so "OSQL" in capitals or an empty setting is refused here instead of
  // being treated as "auto".
  if (choice != "auto") {
    throw ScriptError("A configuração client deve ser osql, sqlcmd ou auto, não \"" + choice +
                      "\".");
  }
  // The order is the preference: with both clients present, OSQL is taken.
  if (system.OffersClient(std::string(kOsqlClient.command))) return kOsqlClient;
  if (system.OffersClient(std::string(kSqlcmdClient.command))) return kSqlcmdClient;
  throw ScriptError(
      "Nem o cliente OSQL nem o SQLCMD do servidor foram encontrados: instale as ferramentas de "
      "linha de comando do SQL Server.");
}

}  // namespace scripts
