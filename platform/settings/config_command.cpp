#include "platform/settings/config_command.h"

#include <optional>
#include <sstream>

#include "platform/settings/password_prompt.h"
#include "platform/settings/server_settings.h"
#include "platform/settings/stored_settings.h"

namespace platform::settings {
namespace {

constexpr const char* kUsage =
    "uso: utilbd-config set sa-password|app-login-password|drop-password\n"
    "     utilbd-config set server-adapter local|odbc\n"
    "     utilbd-config set odbc-driver NOME\n"
    "     utilbd-config clear sa-password|app-login-password|drop-password\n"
    "     utilbd-config status\n"
    "As senhas são lidas da entrada padrão, nunca dos argumentos.\n";

int SetSecret(SettingName name, std::ostream& out) {
  StoredSettings settings;
  settings.Set(name, PromptNewPassword());
  out << CommandNameOf(name) << " gravada.\n";
  return kConfigDone;
}

int ClearSecret(SettingName name, std::ostream& out) {
  StoredSettings settings;
  settings.Clear(name);
  out << CommandNameOf(name) << " apagada.\n";
  return kConfigDone;
}

// Gathers every answer before printing, so a store that fails prints no partial report.
int PrintStatus(std::ostream& out) {
  StoredSettings settings;
  std::ostringstream report;
  for (SettingName name : kAllSettingNames) {
    report << CommandNameOf(name) << ": " << (settings.IsSet(name) ? "definida" : "não definida")
           << '\n';
  }
  const ServerSettings server = ReadServerSettings();
  report << "server-adapter: " << server.adapter << '\n'
         << "odbc-driver: " << server.odbcDriver << '\n';
  out << report.str();
  return kConfigDone;
}

int SetServerSetting(const std::string& setting, const std::string& value, std::ostream& out) {
  if (setting == "server-adapter") {
    WriteServerAdapter(value);
  } else {
    WriteOdbcDriver(value);
  }
  out << setting << " gravado.\n";
  return kConfigDone;
}

bool IsServerSetting(const std::string& setting) {
  return setting == "server-adapter" || setting == "odbc-driver";
}

// The command the arguments name, run; nullopt when they name none.
std::optional<int> Dispatch(const std::vector<std::string>& arguments, std::ostream& out) {
  const std::size_t count = arguments.size();
  if (count == 1 && arguments[0] == "status") return PrintStatus(out);
  if (count == 3 && arguments[0] == "set" && IsServerSetting(arguments[1])) {
    return SetServerSetting(arguments[1], arguments[2], out);
  }
  const std::optional<SettingName> name =
      count == 2 ? SettingWithCommandName(arguments[1]) : std::nullopt;
  if (name && arguments[0] == "set") return SetSecret(*name, out);
  if (name && arguments[0] == "clear") return ClearSecret(*name, out);
  return std::nullopt;
}

}  // namespace

int RunConfigCommand(const std::vector<std::string>& arguments, std::ostream& out,
                     std::ostream& err) {
  try {
    if (const std::optional<int> result = Dispatch(arguments, out)) return *result;
    err << kUsage;
    return kConfigUsage;
  } catch (const std::exception& error) {
    err << "utilbd-config: " << error.what() << '\n';
    return kConfigFailed;
  }
}

}  // namespace platform::settings
