// SPDX-License-Identifier: MIT
#include "catalogue/connection_failure.h"

#include <optional>

#include "catalogue/server_facts.h"
#include "common/text.h"

namespace catalogue {
namespace {

// Only the exact value "odbc" gets the driver's name and the way back to the local adapter. Every
// other value is described as the local server, so a further adapter needs a branch of its own
// here.
std::string AdapterLine(platform::Settings& settings) {
  const std::string adapter = settings.ServerAdapter();
  std::string line = "Adaptador: " + adapter;
  if (adapter == "odbc") {
    line += ", driver ODBC \"" + settings.OdbcDriver() +
            "\". Mude com: utilbd-config set odbc-driver NOME; utilbd-config set server-adapter "
            "local para o servidor local.";
  } else {
    line +=
        " (o servidor local do utilbd). Mude com: utilbd-config set server-adapter odbc para "
        "um SQL Server real.";
  }
  return line;
}

std::string LoginLine(platform::Settings& settings) {
  // The same test covers a login that is not set and one of blanks only: both are reported as a
  // trusted connection. For a SQL login the text names the login but not its password, only the
  // command that sets it.
  const std::optional<std::string> login = settings.ConnectionLogin();
  if (!login || common::IsBlank(*login)) {
    return "Login: conexão confiável (autenticação do Windows). Mude com: utilbd-config set "
           "connection-login NOME e utilbd-config set connection-password para um login SQL.";
  }
  return "Login: " + *login +
         " (login SQL). Mude com: utilbd-config set connection-login NOME; a senha com "
         "utilbd-config set connection-password; utilbd-config clear connection-login volta à "
         "conexão confiável.";
}

}  // namespace

std::string ConnectionFailureDetails(const platform::Ports& ports,
                                     const std::string& driverMessage) {
  // The server, adapter and login are read from the settings now, not handed over by the attempt
  // that failed, so the text follows the settings as they stand at this call.
  return "Mensagem do driver: " + driverMessage + "\n\nServidor: " + ServerName(ports) +
         ". Mude com: utilbd-config set server NOME (COMPUTADOR\\INSTANCIA para uma instância "
         "nomeada, NOME,PORTA para uma porta).\n\n" +
         AdapterLine(ports.settings) + "\n\n" + LoginLine(ports.settings);
}

}  // namespace catalogue
