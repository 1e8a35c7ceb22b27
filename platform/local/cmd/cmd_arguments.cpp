// SPDX-License-Identifier: MIT
#include "platform/local/cmd/cmd_arguments.h"

namespace platform::local {

const char* const kCmdUsage =
    "uso: utilbd-cmd [--] ARQUIVO.bat [argumentos...]\n"
    "     utilbd-cmd /? | --help | --version\n";

const char* const kCmdHelp =
    "uso: utilbd-cmd [--] ARQUIVO.bat [argumentos...]\n"
    "     utilbd-cmd /? | --help | --version\n"
    "Executa um arquivo em lotes como o interpretador de comandos do Windows. Cada linha é\n"
    "expandida (%NOME% pelo valor da variável de ambiente, sem distinguir maiúsculas; %% por %;\n"
    "%0 a %9 e %* pelos argumentos; %ERRORLEVEL%, se o ambiente não a define, pelo código de\n"
    "saída do último comando; um % sem par some),\n"
    "ecoada depois do prompt (a pasta atual e >), a não ser que comece com @, e executada:\n"
    "  OSQL     (ou OSQL.EXE) o cliente do servidor local, utilbd-osql, neste mesmo processo\n"
#ifdef _WIN32
    "  PAUSE    espera uma tecla quando há um console\n"
    "  REM      não faz nada\n"
    "Outros comandos são recusados com a mensagem do interpretador, e a linha seguinte roda.\n"
    "O arquivo é lido na página de código do console (a OEM do sistema);\n"
#else
    "  PAUSE    espera uma tecla quando há um terminal\n"
    "  REM      não faz nada\n"
    "Outros comandos são recusados com a mensagem do interpretador, e a linha seguinte roda.\n"
    "O arquivo é lido na página de código do console (850, ou a de UTILBD_OEM_CODEPAGE);\n"
#endif
    "CR LF, LF ou CR terminam uma linha. São recusados uma\n"
    "pasta, um dispositivo, um arquivo maior que 16 MiB e uma linha com mais de 8191\n"
    "caracteres, antes ou depois da expansão.\n"
    "Código de saída: o do último comando; 1 quando o arquivo ou uma linha é recusado;\n"
    "2 para uma linha de comando errada.\n";

namespace {

CmdCommandLine UsageError(std::string complaint) {
  return {CmdRequest::kUsageError, {}, std::move(complaint)};
}

}  // namespace

CmdCommandLine ReadCmdArguments(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return UsageError("utilbd-cmd: falta o arquivo em lotes");
  const std::string& first = arguments.front();
  if (first == "/?" || first == "--help") return {CmdRequest::kShowHelp, {}, {}};
  if (first == "--version") return {CmdRequest::kShowVersion, {}, {}};
  if (first == "--") {
    if (arguments.size() == 1) return UsageError("utilbd-cmd: falta o arquivo em lotes");
    return {CmdRequest::kRunBatch, {arguments.begin() + 1, arguments.end()}, {}};
  }
  if (first.starts_with("--")) return UsageError("utilbd-cmd: opção desconhecida: " + first);
  return {CmdRequest::kRunBatch, arguments, {}};
}

}  // namespace platform::local
