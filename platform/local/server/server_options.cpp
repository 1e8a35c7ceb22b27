// SPDX-License-Identifier: MIT
#include "platform/local/server/server_options.h"

#include <charconv>

namespace platform::local {

const char* const kServerUsage =
    "uso: utilbd-server [--port N] [--browser-port N] [--listen ENDEREÇO]...\n"
    "                   [--allow-empty-password] [--login-timeout SEGUNDOS]\n"
    "                   [--write-timeout SEGUNDOS] [--max-connections N] [--help]\n"
    "                   [--version]\n"
#ifdef _WIN32
    "Serve a instância do servidor local (%UTILBD_INSTANCE%, senão\n"
    "%LOCALAPPDATA%\\utilbd\\instance) pelo protocolo do SQL Server (TDS 7.1 a 7.4),\n"
#else
    "Serve a instância do servidor local ($UTILBD_INSTANCE, senão\n"
    "~/.local/share/utilbd/instance) pelo protocolo do SQL Server (TDS 7.1 a 7.4),\n"
#endif
    "em 127.0.0.1 e ::1, até receber Ctrl+C. Uma instância 2005 ou posterior\n"
    "criptografa (TLS) o login, e a sessão inteira quando o cliente pede, com o\n"
    "certificado autoassinado tls-certificate.pem da instância, feito na primeira\n"
    "partida; uma 2000 não criptografa.\n"
    "  --port N             a porta TCP (padrão: 1433 na instância padrão, uma livre\n"
    "                       numa instância nomeada; 0: uma livre)\n"
    "  --browser-port N     a porta UDP em que uma instância nomeada responde ao\n"
    "                       navegador (padrão: 1434; 0: não responde)\n"
    "  --listen ENDEREÇO    ouve neste endereço numérico em vez de 127.0.0.1 e ::1;\n"
    "                       pode repetir; fora do loopback dá um aviso\n"
    "  --allow-empty-password  aceita logins de senha vazia (por padrão recusados\n"
    "                       com 18456)\n"
    "  --login-timeout S    segundos para o cliente concluir PRELOGIN e LOGIN7\n"
    "                       (padrão: 5)\n"
    "  --write-timeout S    segundos que um cliente pode passar sem ler a resposta\n"
    "                       antes de ser desconectado (padrão: 30)\n"
    "  --max-connections N  clientes com login atendidos ao mesmo tempo (padrão:\n"
    "                       256); além deles o cliente recebe o erro 17809\n"
    "  --help               mostra este resumo\n"
    "  --version            mostra a versão\n"
    "Cada conexão deixa uma linha na saída de erro: cliente, login e desfecho.";

namespace {

// Both bounds are inclusive. The callers cast the result to narrower types without another check,
// so low and high must fit the target field.
long Number(const std::string& option, const std::string& text, long low, long high) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that is no digit, so end must reach the end of the
  // text: "80x" parses as 80 but is refused here. An empty text and a number too large for long
  // come back as an error code.
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    throw ServerUsageError("utilbd-server: valor inválido para " + option + ": " + text);
  }
  return value;
}

}  // namespace

bool IsLoopback(const std::string& address) {
  return address == "::1" || address.starts_with("127.");
}

ServerOptions ParseServerOptions(const std::vector<std::string>& arguments) {
  ServerOptions options;
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    const std::string& argument = arguments[at];
    if (argument == "--help" || argument == "--version") {
      ServerOptions request;
      request.request =
          argument == "--help" ? ServerRequest::kShowHelp : ServerRequest::kShowVersion;
      return request;
    }
    if (argument == "--allow-empty-password") {
      options.allowEmptyPassword = true;
      continue;
    }
    const bool takesValue = argument == "--port" || argument == "--browser-port" ||
                            argument == "--listen" || argument == "--login-timeout" ||
                            argument == "--write-timeout" || argument == "--max-connections";
    if (!takesValue) throw ServerUsageError("utilbd-server: opção desconhecida: " + argument);
    if (at + 1 == arguments.size()) {
      throw ServerUsageError("utilbd-server: falta o valor de " + argument);
    }
    const std::string& value = arguments[++at];
    if (argument == "--port") {
      options.port = static_cast<std::uint16_t>(Number(argument, value, 0, 65535));
    } else if (argument == "--browser-port") {
      options.browserPort = static_cast<std::uint16_t>(Number(argument, value, 0, 65535));
    } else if (argument == "--listen") {
      options.addresses.push_back(value);
    } else if (argument == "--login-timeout") {
      options.loginTimeoutSeconds = static_cast<int>(Number(argument, value, 1, 3600));
    } else if (argument == "--write-timeout") {
      options.writeTimeoutSeconds = static_cast<int>(Number(argument, value, 1, 3600));
    } else {
      options.largestConnectionCount = static_cast<std::size_t>(Number(argument, value, 1, 4096));
    }
  }
  return options;
}

}  // namespace platform::local
