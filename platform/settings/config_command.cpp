// SPDX-License-Identifier: MIT
#include "platform/settings/config_command.h"

#include <optional>
#include <sstream>
#include <stdexcept>

#include "platform/settings/password_prompt.h"
#include "platform/settings/server_settings.h"
#include "platform/settings/stored_settings.h"
#include "utilbd_version.h"

namespace platform::settings {
namespace {

// Turns a command line into one change to the stored passwords and server settings, or into one
// report. RunConfigCommand hands the arguments to Dispatch, which sends set and clear through
// RunSetOrClear to either the password path or the server path and answers the other commands
// itself. Problems travel up as exceptions: a UsageError ends as kConfigUsage with this usage
// text, another std::exception as kConfigFailed. Confirmations are written after the change they
// speak of, and success is returned only once the output stream has been flushed.
constexpr const char* kUsage =
    "uso: utilbd-config set sa-password|connection-password [--empty]\n"
    "     utilbd-config set app-login-password|drop-password\n"
    "     utilbd-config set server-adapter local|odbc\n"
    "     utilbd-config set odbc-driver NOME\n"
    "     utilbd-config set server NOME\n"
    "     utilbd-config set client osql|sqlcmd|auto\n"
    "     utilbd-config set connection-login NOME\n"
    "     utilbd-config clear server|connection-login\n"
    "     utilbd-config clear sa-password|app-login-password|drop-password\n"
    "     utilbd-config clear connection-password\n"
    "     utilbd-config status\n"
    "     utilbd-config --help | --version\n"
    "As senhas são lidas da entrada padrão, nunca dos argumentos.\n";

// Each platform's part is whole lines, so that every line stays within 79 columns.
#ifdef _WIN32
#define UTILBD_PASSWORD_INPUT                                                            \
  "Num console a senha é pedida duas vezes, sem eco; de um arquivo ou pipe, lê-se\n"   \
  "uma linha na página de código do console, que não pode terminar em espaço (no\n"  \
  "cmd, escreva echo SENHA| utilbd-config ..., sem espaço antes de \"|\"). Uma senha\n" \
  "tem no máximo 128 bytes (em UTF-8), sem o caractere NUL, e não pode ficar vazia\n"  \
  "nem ser feita só de espaços.\n"
#define UTILBD_SA_PASSWORD                                                         \
  "  sa-password          a senha do login SA, no Gerenciador de Credenciais do\n" \
  "                       Windows\n"
#define UTILBD_ODBC_DRIVER "  odbc-driver          o nome do driver ODBC (padrão: SQL Server)\n"
#else
#define UTILBD_PASSWORD_INPUT                                                          \
  "Num terminal a senha é pedida duas vezes, sem eco; fora dele, lê-se uma linha,\n" \
  "que não pode terminar em espaço. Uma senha tem no máximo 128 bytes de texto\n"   \
  "UTF-8 válido, sem o caractere NUL, e não pode ficar vazia nem ser feita só de\n" \
  "espaços.\n"
#define UTILBD_SA_PASSWORD \
  "  sa-password          a senha do login SA, no cofre de senhas do sistema\n"
#define UTILBD_ODBC_DRIVER \
  "  odbc-driver          o nome do driver ODBC no odbcinst.ini (padrão: FreeTDS)\n"
#endif

// The macros expand to string literals, which the compiler joins with their neighbours into one
// text. Each must stay a bare literal that ends in a line break, or the next entry would run on in
// the same line.
constexpr const char* kHelpDetails = UTILBD_PASSWORD_INPUT
    "\"set sa-password --empty\" grava uma senha do SA vazia, para um servidor cujo\n"
    "login SA não tem senha (o mesmo vale para connection-password). Cada senha tem\n"
    "ainda as regras do seu uso, e a recusa de um valor diz qual delas ele "
    "quebra.\n" UTILBD_SA_PASSWORD
    "  app-login-password   a senha do login VELMORA que os scripts criam, no cofre\n"
    "                       de senhas\n"
    "  drop-password        a senha que libera Drop Database, guardada só como hash;\n"
    "                       sem letras minúsculas\n"
    "  connection-password  a senha do login de conexão, no cofre de senhas\n"
    "  server-adapter       local (o servidor local) ou odbc (um SQL Server "
    "real)\n" UTILBD_ODBC_DRIVER
    "  server               o servidor (COMPUTADOR\\SQLEXPRESS para uma instância\n"
    "                       nomeada, NOME,PORTA para uma porta: localhost,14330);\n"
    "                       sem ele, o servidor com o nome deste computador\n"
    "  client               o cliente dos scripts: osql, sqlcmd ou auto (OSQL quando\n"
    "                       houver, senão SQLCMD)\n"
    "  connection-login     o login SQL com que o programa se conecta ao servidor,\n"
    "                       com a senha connection-password; sem ele, uma conexão\n"
    "                       confiável (autenticação do Windows)\n"
    "status diz quais senhas estão definidas (nunca seus valores), o servidor, o\n"
    "driver e o login de conexão.\n"
    "Código de saída: 0 feito; 1 valor recusado ou falha do cofre ou das\n"
    "configurações; 2 linha de comando errada.\n";

#undef UTILBD_PASSWORD_INPUT
#undef UTILBD_SA_PASSWORD
#undef UTILBD_ODBC_DRIVER

// A command line that names no command; what() names the offending argument, never a value
// that could be a password.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The prompt runs before Set is called, so two typed passwords that differ, or input that ends
// early, raise PromptError with Set never reached.
int SetSecret(SettingName name, std::ostream& out) {
  StoredSettings settings;
  // The command name goes to the prompt so that its refusal of a trailing blank can spell out the
  // command to write instead.
  settings.Set(name, PromptNewPassword(std::string(CommandNameOf(name))));
  out << CommandNameOf(name) << " gravada.\n";
  return kConfigDone;
}

// Reads no input and does not itself ask whether this password may be empty; RunSecretCommand
// checks CanBeEmpty before calling it.
int SetEmptySecret(SettingName name, std::ostream& out) {
  StoredSettings settings;
  settings.SetEmpty(name);
  out << CommandNameOf(name) << " gravada (vazia).\n";
  return kConfigDone;
}

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a state is added.
const char* StateText(SettingState state) {
  switch (state) {
    case SettingState::kNotSet:
      return "não definida";
    case SettingState::kSet:
      return "definida";
    case SettingState::kSetEmpty:
      return "definida (vazia)";
  }
  // Reached only by a value outside the enumerators above.
  return "";
}

int ClearSecret(SettingName name, std::ostream& out) {
  StoredSettings settings;
  settings.Clear(name);
  out << CommandNameOf(name) << " apagada.\n";
  return kConfigDone;
}

// Gathers every answer before printing, so a store that fails prints no partial report.
void PrintStatus(std::ostream& out) {
  StoredSettings settings;
  std::ostringstream report;
  // Only a state is asked for, so no password text enters the report.
  for (SettingName name : kAllSettingNames) {
    report << CommandNameOf(name) << ": " << StateText(settings.StateOf(name)) << '\n';
  }
  // Missing values come back as the platform's defaults, so adapter, driver and client show what
  // is in effect even if never set. The name and the login stay nullopt instead, and the text in
  // parentheses says what that means.
  const ServerSettings server = ReadServerSettings();
  report << "server-adapter: " << server.adapter << '\n'
         << "odbc-driver: " << server.odbcDriver << '\n'
         << "server: " << server.name.value_or("(o nome deste computador)") << '\n'
         << "client: " << server.client << '\n'
         << "connection-login: " << server.connectionLogin.value_or("(conexão confiável)") << '\n';
  out << report.str();
}

// The setting must have passed IsServerSetting: the last branch takes whatever name remains as
// odbc-driver, so a name added there without a branch here would overwrite the driver. A refused
// value raises SettingsError before the confirmation is printed.
int SetServerSetting(const std::string& setting, const std::string& value, std::ostream& out) {
  if (setting == "server-adapter") {
    WriteServerAdapter(value);
  } else if (setting == "server") {
    WriteServerName(value);
  } else if (setting == "client") {
    WriteClientChoice(value);
  } else if (setting == "connection-login") {
    WriteConnectionLogin(value);
  } else {
    WriteOdbcDriver(value);
  }
  out << setting << " gravado.\n";
  return kConfigDone;
}

bool IsServerSetting(const std::string& setting) {
  return setting == "server-adapter" || setting == "odbc-driver" || setting == "server" ||
         setting == "client" || setting == "connection-login";
}

// "what: argument", or "opção desconhecida: argument" for anything that looks like an option.
std::string Unknown(const std::string& what, const std::string& argument) {
  return "utilbd-config: " + (argument.starts_with("-") ? "opção desconhecida" : what) + ": " +
         argument;
}

// What follows "set" or "clear" and a password's name. Nothing there is echoed: it may be a
// password typed on the command line by mistake.
int RunSecretCommand(const std::vector<std::string>& arguments, SettingName name,
                     std::ostream& out) {
  // RunSetOrClear is reached only with "set" or "clear", so false here means clear.
  const bool set = arguments[0] == "set";
  if (arguments.size() == 2) return set ? SetSecret(name, out) : ClearSecret(name, out);
  // "set sa-password --empty" has three arguments and stores an empty password; "clear sa-password
  // --empty" goes on to the error about --empty, and a fourth argument to the general one.
  const bool empty = arguments.size() == 3 && arguments[2] == "--empty";
  if (empty && set && CanBeEmpty(name)) return SetEmptySecret(name, out);
  if (empty) {
    throw UsageError(
        "utilbd-config: --empty só vale com \"set sa-password\" e \"set connection-password\"");
  }
  throw UsageError("utilbd-config: argumento a mais depois de " + std::string(CommandNameOf(name)) +
                   "; as senhas são lidas da entrada padrão");
}

int RunSetOrClear(const std::vector<std::string>& arguments, std::ostream& out) {
  if (arguments.size() < 2) throw UsageError("utilbd-config: falta o nome da configuração");
  const std::string& setting = arguments[1];
  // Password names are tried first, so that what follows one never reaches the messages below,
  // which echo surplus arguments.
  if (const std::optional<SettingName> name = SettingWithCommandName(setting)) {
    return RunSecretCommand(arguments, *name, out);
  }
  if (!IsServerSetting(setting)) throw UsageError(Unknown("configuração desconhecida", setting));
  // These two are the settings whose absence has a meaning of its own: the server named after this
  // computer, and a trusted connection.
  if (arguments[0] == "clear" && (setting == "server" || setting == "connection-login")) {
    if (arguments.size() > 2) throw UsageError("utilbd-config: argumento a mais: " + arguments[2]);
    setting == "server" ? ClearServerName() : ClearConnectionLogin();
    out << setting << " apagado.\n";
    return kConfigDone;
  }
  if (arguments[0] == "clear") {
    throw UsageError("utilbd-config: " + setting + " não se apaga; grave outro valor com set");
  }
  if (arguments.size() < 3) throw UsageError("utilbd-config: falta o valor de " + setting);
  // A value with spaces must arrive as one quoted argument: set odbc-driver SQL Server has four,
  // and the message names "Server".
  if (arguments.size() > 3) throw UsageError("utilbd-config: argumento a mais: " + arguments[3]);
  return SetServerSetting(setting, arguments[2], out);
}

int Dispatch(const std::vector<std::string>& arguments, std::ostream& out) {
  if (arguments.empty()) throw UsageError("utilbd-config: falta o comando");
  const std::string& command = arguments[0];
  if (command == "set" || command == "clear") return RunSetOrClear(arguments, out);
  // The command is judged before the arguments are counted, so "foo bar" is reported as the
  // unknown command foo, not as a surplus bar. It also leaves status as the only case for the last
  // branch below.
  const bool known = command == "status" || command == "--help" || command == "--version";
  if (!known) throw UsageError(Unknown("comando desconhecido", command));
  if (arguments.size() > 1) throw UsageError("utilbd-config: argumento a mais: " + arguments[1]);
  if (command == "--help") {
    out << kUsage << kHelpDetails;
  } else if (command == "--version") {
    out << "utilbd-config " << UTILBD_VERSION << '\n';
  } else {
    PrintStatus(out);
  }
  return kConfigDone;
}

}  // namespace

int RunConfigCommand(const std::vector<std::string>& arguments, std::ostream& out,
                     std::ostream& err) {
  try {
    // A set or clear has already taken effect when the flush is tested, so a failure there
    // concerns the answer, not the stored value.
    const int status = Dispatch(arguments, out);
    // An answer that could not be written (a full disk, a closed pipe) is no success.
    if (!out.flush()) {
      err << "utilbd-config: não foi possível escrever a resposta na saída padrão.\n";
      return kConfigFailed;
    }
    return status;
  } catch (const UsageError& error) {
    // UsageError derives from std::exception, so its handler must come first, or a wrong command
    // line would return kConfigFailed without the usage text.
    err << error.what() << '\n' << kUsage;
    return kConfigUsage;
  } catch (const std::exception& error) {
    // The program's name is added here because these messages come without it, while each
    // UsageError already carries it.
    err << "utilbd-config: " << error.what() << '\n';
    return kConfigFailed;
  }
}

}  // namespace platform::settings
