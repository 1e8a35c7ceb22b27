// SPDX-License-Identifier: MIT
#include "catalogue/connection_string.h"

#include <optional>

#include "common/connection_attributes.h"
#include "common/text.h"

namespace catalogue {
namespace {

// Both ways of having no password, a store that fails and a value not set, end in the one
// exception type, with the login in the message. A password that is set but empty is returned as
// it is.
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

// "Data Source=localhost" stands before the workstation's name, so WithComputerName, which changes
// the first match, reaches the server even if the workstation is itself called localhost.
std::string StoredConnectionString(const std::string& workstation) {
  return "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;"
         "Data Source=localhost;Use Procedure for Prepare=1;Auto Translate=True;"
         "Packet Size=4096;Workstation ID=" +
         workstation +
         ";Use Encryption for Data=False;Tag with column collation when possible=False";
}

std::string WithComputerName(std::string_view connectionString, std::string_view computerName) {
  std::string result(connectionString);
  const std::size_t at = result.find("localhost");
  // 9 is the length of "localhost": with PC1, "Data Source=localhost;" becomes "Data Source=PC1;".
  // Text without it comes back unchanged.
  if (at != std::string::npos) result.replace(at, 9, computerName);
  return result;
}

std::string WithSqlLogin(std::string_view connectionString, std::string_view login,
                         std::string_view password) {
  constexpr std::string_view kTrusted = "Integrated Security=SSPI";
  std::string result(connectionString);
  const std::size_t at = result.find(kTrusted);
  // Without the trusted entry, in exactly this spelling, the string is returned as it came and
  // carries no login.
  if (at == std::string::npos) return result;
  // One entry becomes two, and the semicolon that followed the old one now closes the password.
  result.replace(at, kTrusted.size(),
                 "User ID=" + common::QuotedOleDbValue(login) +
                     ";Password=" + common::QuotedOleDbValue(password));
  return result;
}

std::string ProgramConnectionString(platform::Settings& settings, const std::string& computer,
                                    const std::string& server) {
  // The server's name goes in before the login does. The credentials land ahead of "Data Source",
  // so in the other order a password containing "localhost" would be the first match and be
  // altered.
  const std::string trusted = WithComputerName(StoredConnectionString(computer), server);
  const std::optional<std::string> login = settings.ConnectionLogin();
  // A blank login counts as none: the connection stays trusted and the password is not asked for,
  // so a failing store does no harm here.
  if (!login || common::IsBlank(*login)) return trusted;
  return WithSqlLogin(trusted, *login, ConnectionPassword(settings, *login));
}

}  // namespace catalogue
