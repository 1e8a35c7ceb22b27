// SPDX-License-Identifier: MIT
#include "app/program_arguments.h"

#include <filesystem>
#include <system_error>

#include "platform/os/utf8_path.h"
#include "utilbd_version.h"

namespace app {
namespace {

// Answers a sole --help or --version with text and leaves other command lines to the normal start.
// HelpOrVersion learns whether a file exists through the function passed to it, so it touches no
// disk itself; FileExists has the signature it expects.
constexpr const char* kHelp =
    "uso: utilbd [ARQUIVO.bak]\n"
    "     utilbd --help | --version\n"
    "Utilitário de banco de dados - MSDE. Sem argumentos, abre a janela: lista as\n"
    "bases do servidor e, para a base escolhida, gera backup, importa backup, cria\n"
    "base vazia, define a base padrão do login VELMORA e apaga a base. Com um\n"
    "arquivo de backup como argumento, só pergunta o nome da base de destino e\n"
    "importa o backup nela.\n"
    "--help e --version só valem como único argumento e quando não há arquivo com\n"
    "esse nome. As senhas e o servidor são configurados com utilbd-config.\n";

}  // namespace

std::optional<std::string> HelpOrVersion(
    const std::vector<std::string>& arguments,
    const std::function<bool(const std::string&)>& fileExists) {
  if (arguments.size() != 1) return std::nullopt;
  const std::string& argument = arguments.front();
  if (argument != "--help" && argument != "--version") return std::nullopt;
  // A file that bears the option's name wins: with a file called "--help" in the current folder,
  // the argument is left to be handled as a path.
  if (fileExists(argument)) return std::nullopt;
  return argument == "--help" ? kHelp : std::string("utilbd ") + UTILBD_VERSION + "\n";
}

bool FileExists(const std::string& path) {
  std::error_code error;
  // The error_code overload reports an unreadable path as false, where the other overload would
  // throw.
  return std::filesystem::exists(platform::os::Utf8Path(path), error);
}

}  // namespace app
