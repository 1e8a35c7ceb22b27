// SPDX-License-Identifier: MIT
#include "scripts/backup_file_list.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "common/utf8.h"
#include "scripts/script_values.h"

namespace scripts {
namespace {

// Checks that a backup holds one data file and one log file that can be restored, and returns
// their logical names. ReadBackupFiles first copies the query's rows into memory, then tests their
// number, types, names and sizes in that order. The first test that fails ends the work through
// Refuse, which throws, so a returned result has passed them all.
struct FileRow {
  std::string logicalName;
  std::string type;
  std::string size;
};

// Reads from the current row on and leaves the query at its end, so it can't be read a second time
// without being reopened.
std::vector<FileRow> Rows(catalogue::Query& fileList) {
  std::vector<FileRow> rows;
  for (; !fileList.Eof(); fileList.Next()) {
    rows.push_back({fileList.FieldAsText("LogicalName"), fileList.FieldAsText("Type"),
                    fileList.FieldAsText("Size")});
  }
  return rows;
}

// A size is a count of bytes: decimal digits alone, at most 2^64 - 1.
std::optional<std::uint64_t> SizeOf(const std::string& text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t size = 0;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, because unsigned arithmetic would wrap silently. After
    // 1844674407370955161, a digit 5 gives exactly 2^64 - 1 and is taken, while a 6 is refused.
    if (size > (kMax - digit) / 10) return std::nullopt;
    size = size * 10 + digit;
  }
  return size;
}

[[noreturn]] void Refuse(const std::string& file, const std::string& cause) {
  throw ScriptValueRefused("O backup do arquivo " + file + " não pode ser restaurado: " + cause);
}

// The server counts a database's bytes in a signed 64-bit number.
void CheckSizes(const std::vector<FileRow>& rows, const std::string& file) {
  constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  std::uint64_t total = 0;
  for (const FileRow& row : rows) {
    const std::optional<std::uint64_t> size = SizeOf(row.size);
    if (!size) Refuse(file, "o tamanho de um dos seus arquivos não é um número válido.");
    // Compared by subtraction because adding first could wrap. The total never passes the limit,
    // so the difference can't go below zero.
    if (*size > kLargest - total) {
      Refuse(file,
             "os tamanhos dos seus arquivos somam mais do que o servidor representa "
             "(2^63 - 1 bytes).");
    }
    total += *size;
  }
}

}  // namespace

BackupFiles ReadBackupFiles(catalogue::Query& fileList, const std::string& file) {
  const std::vector<FileRow> rows = Rows(fileList);
  // The two rows may come in either order. The size is tested first so that neither index is read
  // past the end.
  const bool dataThenLog = rows.size() == 2 && rows[0].type == "D" && rows[1].type == "L";
  const bool logThenData = rows.size() == 2 && rows[0].type == "L" && rows[1].type == "D";
  if (rows.size() != 2) {
    Refuse(file, "ele deve conter exatamente um arquivo de dados e um de log, e lista " +
                     std::to_string(rows.size()) + (rows.size() == 1 ? " arquivo." : " arquivos."));
  }
  if (!dataThenLog && !logThenData) {
    Refuse(file, "os seus dois arquivos não são um de dados (tipo D) e um de log (tipo L).");
  }
  BackupFiles files{rows[dataThenLog ? 0 : 1].logicalName, rows[dataThenLog ? 1 : 0].logicalName};
  if (common::CaseFolded(files.dataLogicalName) == common::CaseFolded(files.logLogicalName)) {
    Refuse(file,
           "os seus arquivos de dados e de log têm o mesmo nome lógico (sem distinguir "
           "maiúsculas de minúsculas).");
  }
  CheckSizes(rows, file);
  return files;
}

}  // namespace scripts
