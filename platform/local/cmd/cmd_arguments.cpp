// SPDX-License-Identifier: MIT
#include "platform/local/cmd/cmd_arguments.h"

namespace platform::local {

// Turns the arguments after the program name into one request value and holds the Portuguese texts
// printed for help and usage errors. Only the first argument can be an option; whatever follows
// the batch file belongs to the batch and passes through unread. The result carries either batch
// arguments, with the file first, or a complaint, or neither for help and version.
const char* const kCmdUsage =
    "uso: utilbd-cmd [--] ARQUIVO.bat [argumentos...]\n"
    "     utilbd-cmd /? | --help | --version\n";

const char* const kCmdHelp =
    "uso: utilbd-cmd [--] ARQUIVO.bat [argumentos...]\n"
    "     utilbd-cmd /? | --help | --version\n"
    "Executa um arquivo em lotes como o interpretador de comandos do Windows. Cada\n"
    "linha é expandida (%NOME% pelo valor da variável de ambiente, sem distinguir\n"
    "maiúsculas; %% por %; %0 a %9 e %* pelos argumentos; %ERRORLEVEL%, se o\n"
    "ambiente não a define, pelo nível de erro; um % sem par some), ecoada depois do\n"
    "prompt (a pasta atual e >), a não ser que comece com @ ou ECHO OFF esteja em\n"
    "vigor, e executada:\n"
    "  OSQL     (ou OSQL.EXE) o cliente do servidor local, utilbd-osql, neste mesmo\n"
    "           processo; SQLCMD (ou SQLCMD.EXE) o mesmo cliente com --sqlcmd; cada\n"
    "           um só quando UTILBD_CLIENTS o oferece\n"
#ifdef _WIN32
    "  PAUSE    espera uma tecla quando há um console\n"
#else
    "  PAUSE    espera uma tecla quando há um terminal\n"
#endif
    "  REM      não faz nada\n"
    "  ECHO     mostra o texto; ECHO OFF e ECHO ON desligam e ligam o eco das linhas\n"
    "  IF [NOT] ERRORLEVEL n comando, IF [NOT] DEFINED NOME comando\n"
    "           executa o comando quando o nível de erro é n ou mais, ou a variável\n"
    "           tem valor\n"
    "  GOTO rótulo  segue na linha :rótulo (procurada depois da linha, depois do\n"
    "           começo); GOTO :EOF termina o arquivo\n"
    "Outros comandos são recusados com a mensagem do interpretador, o nível de erro\n"
    "fica 1 e a linha seguinte roda. Só um programa muda o nível de erro.\n"
#ifdef _WIN32
    "O arquivo é lido na página de código do console (a OEM do sistema); CR LF, LF\n"
    "ou CR terminam uma linha. São recusados uma pasta, um dispositivo, um arquivo\n"
    "maior que 16 MiB e uma linha com mais de 8191 caracteres, antes ou depois da\n"
    "expansão.\n"
#else
    "O arquivo é lido na página de código do console (850, ou a de\n"
    "UTILBD_OEM_CODEPAGE); CR LF, LF ou CR terminam uma linha. São recusados uma\n"
    "pasta, um dispositivo, um arquivo maior que 16 MiB e uma linha com mais de 8191\n"
    "caracteres, antes ou depois da expansão.\n"
#endif
    "Código de saída: o nível de erro ao fim (o do último programa executado); 1\n"
    "quando o arquivo ou uma linha é recusado, um rótulo não existe ou um IF não\n"
    "pode ser lido; 2 para uma linha de comando errada.\n";

namespace {

CmdCommandLine UsageError(std::string complaint) {
  return {CmdRequest::kUsageError, {}, std::move(complaint)};
}

}  // namespace

CmdCommandLine ReadCmdArguments(const std::vector<std::string>& arguments) {
  // Tested first, because front() on an empty vector is undefined.
  if (arguments.empty()) return UsageError("utilbd-cmd: falta o arquivo em lotes");
  const std::string& first = arguments.front();
  if (first == "/?" || first == "--help") return {CmdRequest::kShowHelp, {}, {}};
  if (first == "--version") return {CmdRequest::kShowVersion, {}, {}};
  // The marker itself is dropped so that the file stays %0: "--", "--x.bat", "a" gives "--x.bat",
  // "a".
  if (first == "--") {
    // A kRunBatch result must never be empty, since the caller takes its front() as the file.
    if (arguments.size() == 1) return UsageError("utilbd-cmd: falta o arquivo em lotes");
    return {CmdRequest::kRunBatch, {arguments.begin() + 1, arguments.end()}, {}};
  }
  // Comes after the exact matches, so only unknown options reach it. In "a.bat --x" the second
  // argument is not tested and goes to the batch.
  if (first.starts_with("--")) return UsageError("utilbd-cmd: opção desconhecida: " + first);
  return {CmdRequest::kRunBatch, arguments, {}};
}

}  // namespace platform::local
