// SPDX-License-Identifier: MIT
#include "platform/local/cmd/batch_file.h"

#include <fstream>

#include "platform/local/cmd/batch_runner.h"

namespace platform::local {
namespace {

// Reads a batch file into memory and turns each refusal into a BatchError with the matching
// message. ReadBatchFile has CheckKind look at the path before opening it, then reads up to the
// size limit.
constexpr const char* kNotFound = "O sistema não pode encontrar o arquivo especificado.";
constexpr const char* kAccessDenied = "Acesso negado.";
constexpr const char* kNotAFile =
    "A sintaxe do nome do arquivo, do nome do diretório ou do rótulo do volume está incorreta.";
constexpr const char* kTooLarge =
    "Não há armazenamento suficiente disponível para processar este comando.";

void CheckKind(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (status.type() == std::filesystem::file_type::not_found) throw BatchError(kNotFound);
  if (status.type() == std::filesystem::file_type::directory) throw BatchError(kAccessDenied);
  // Comes after the type tests because a missing path may also set `error`; what is left here is a
  // path whose status could not be read.
  if (error) throw BatchError(kNotFound);
  if (status.type() != std::filesystem::file_type::regular) throw BatchError(kNotAFile);
}

}  // namespace

std::string ReadBatchFile(const std::filesystem::path& path) {
  CheckKind(path);
  std::ifstream file(path, std::ios::binary);
  if (!file) throw BatchError(kAccessDenied);
  // Reading in pieces, and stopping once past the limit, also stops a file that grew
  // after the check above.
  std::string bytes;
  char piece[64 * 1024];
  // The last piece is usually short: read then fails but gcount still gives its bytes, and the
  // next call gives 0. A file of exactly the limit passes; beyond it at most one piece of 64 KiB
  // is held.
  while (bytes.size() <= kMaxBatchFileSize && file.read(piece, sizeof piece).gcount() > 0) {
    bytes.append(piece, static_cast<std::size_t>(file.gcount()));
  }
  if (bytes.size() > kMaxBatchFileSize) throw BatchError(kTooLarge);
  return bytes;
}

}  // namespace platform::local
