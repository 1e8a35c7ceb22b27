// SPDX-License-Identifier: MIT
#include "catalogue/database_list.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogue/connection_string.h"
#include "common/text.h"

namespace catalogue {
namespace {

using platform::Control;

std::string ConnectionPassword(platform::Settings& settings, const std::string& login) {
  std::optional<std::string> password;
  try {
    password = settings.ConnectionPassword();
  } catch (const platform::SettingsError& error) {
    throw ConnectionPasswordMissing("A senha do login de conexão " + login +
                                    " não pôde ser lida: " + error.what());
  }
  if (!password) {
    throw ConnectionPasswordMissing("A senha do login de conexão " + login +
                                    " não está configurada. Configure-a com o comando: "
                                    "utilbd-config set connection-password");
  }
  return *password;
}

}  // namespace

std::string ProgramConnectionString(platform::Settings& settings, const std::string& computer,
                                    const std::string& server) {
  const std::string trusted = WithComputerName(StoredConnectionString(computer), server);
  const std::optional<std::string> login = settings.ConnectionLogin();
  if (!login || common::IsBlank(*login)) return trusted;
  return WithSqlLogin(trusted, *login, ConnectionPassword(settings, *login));
}

namespace {

// The rows are a local copy, so the names are read first and reach the box in one call.
std::vector<std::string> ReadNames(Query& adqDatabase) {
  std::vector<std::string> names;
  if (adqDatabase.Eof()) return names;
  const std::size_t name = adqDatabase.FieldIndex("CATALOG_NAME");
  for (; !adqDatabase.Eof(); adqDatabase.Next()) {
    names.push_back(common::UpperCase(adqDatabase.FieldAsText(name)));
  }
  return names;
}

}  // namespace

std::string LocalComputerName(platform::System& system) {
  std::string name = system.ComputerName();
  return name.empty() ? "localhost" : name;
}

ServerFacts LoadDatabaseList(const platform::Ports& ports, Query& adqDatabase,
                             const std::function<void()>& resetLogin) {
  try {
    resetLogin();
    const std::string computer = LocalComputerName(ports.system);
    const std::string server = ServerName(ports);
    ports.connection.Open(ProgramConnectionString(ports.settings, computer, server));
    ServerFacts facts = ReadServerFacts(ports.connection, server, computer);
    adqDatabase.Open();
    ports.view.ClearItems(Control::cbbDatabase);
    ports.view.AddItems(Control::cbbDatabase, ReadNames(adqDatabase));
    ports.view.SetItemIndex(Control::cbbDatabase, 0);
    return facts;
  } catch (const ConnectionPasswordMissing& error) {
    ports.dialogs.ShowMessage(platform::MessageKind::kError, error.what());
    ports.application.RequestTermination();
  } catch (const std::exception&) {
    ports.dialogs.ShowMessage(platform::MessageKind::kError, std::string(kConnectionFailedMessage));
    ports.application.RequestTermination();
  }
  return {};
}

}  // namespace catalogue
