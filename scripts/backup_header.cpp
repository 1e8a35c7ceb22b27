// SPDX-License-Identifier: MIT
#include "scripts/backup_header.h"

#include <optional>
#include <utility>
#include <vector>

#include "scripts/script_values.h"

namespace scripts {
namespace {

// Chooses which backup set of a file to restore and refuses the file when none will do.
// ChooseBackupSet reads the header rows into memory, picks the full database backup with the
// highest position, and compares the version that made it with this server's. Numbers that can't
// be read are kept as empty optionals and refused only where they are needed, so a bad value in a
// set that is not used does no harm.
constexpr std::string_view kFullDatabase = "1";

struct SetRow {
  std::string type;
  std::optional<int> position;
  std::string database;
  std::string startDate;
  std::optional<int> major;
  std::optional<int> minor;
  bool hasChecksums = false;
};

// A whole number of at most nine digits; nullopt for anything else.
std::optional<int> Number(const std::string& text) {
  // Nine digits reach at most 999999999, which fits an int, so the loop needs no overflow test.
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// 2000 has no HasBackupChecksums column; "1" or "true" where a later server has one.
bool HasChecksums(const catalogue::Query& header) {
  try {
    const std::string value = header.FieldAsText("HasBackupChecksums");
    return value == "1" || value == "true" || value == "True";
  } catch (const platform::DatabaseError&) {
    return false;
  }
}

std::vector<SetRow> Rows(catalogue::Query& header) {
  std::vector<SetRow> rows;
  for (; !header.Eof(); header.Next()) {
    rows.push_back({header.FieldAsText("BackupType"), Number(header.FieldAsText("Position")),
                    header.FieldAsText("DatabaseName"), header.FieldAsText("BackupStartDate"),
                    Number(header.FieldAsText("SoftwareVersionMajor")),
                    Number(header.FieldAsText("SoftwareVersionMinor")), HasChecksums(header)});
  }
  return rows;
}

// Called only when the file has no full backup, so type "1" needs no case here. A type not listed
// is shown by its own code.
std::string KindOf(const std::string& type) {
  if (type == "2") return "um backup de log de transações";
  if (type == "4") return "um backup de arquivos";
  if (type == "5") return "um backup diferencial";
  if (type == "6") return "um backup diferencial de arquivos";
  if (type == "7") return "um backup parcial";
  if (type == "8") return "um backup diferencial parcial";
  return "um backup de tipo " + type;
}

[[noreturn]] void Refuse(const std::string& file, const std::string& cause) {
  throw ScriptValueRefused("O backup do arquivo " + file + " não pode ser restaurado: " + cause);
}

// "2027-01-03 21:05:09.123" or "2027-01-03T21:05:09" as "03/01/2027 21:05:09".
std::string DisplayedDate(const std::string& text) {
  const auto digits = [&](std::size_t at, std::size_t count) {
    // Text too short for the range counts as not matching, so a short value is never read past its
    // end.
    if (at + count > text.size()) return false;
    for (std::size_t i = at; i < at + count; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
  };
  // The length test stands before the single characters are indexed. Only the shape is checked,
  // not whether the month or hour exists; other text is shown unchanged.
  const bool iso = digits(0, 4) && text.size() >= 19 && text[4] == '-' && digits(5, 2) &&
                   text[7] == '-' && digits(8, 2) && (text[10] == ' ' || text[10] == 'T') &&
                   digits(11, 2) && text[13] == ':' && digits(14, 2) && text[16] == ':' &&
                   digits(17, 2);
  if (!iso) return text;
  return text.substr(8, 2) + "/" + text.substr(5, 2) + "/" + text.substr(0, 4) + " " +
         text.substr(11, 8);
}

std::string Version(int major, int minor) {
  // The minor number is padded to two digits: 9 and 0 give "9.00", 10 and 50 give "10.50".
  return std::to_string(major) + "." + (minor < 10 ? "0" : "") + std::to_string(minor);
}

}  // namespace

ChosenSet ChooseBackupSet(catalogue::Query& header, const std::string& file,
                          const catalogue::ServerFacts& server) {
  const std::vector<SetRow> rows = Rows(header);
  if (rows.empty()) Refuse(file, "o arquivo não contém nenhum conjunto de backup.");
  const SetRow* chosen = nullptr;
  for (const SetRow& row : rows) {
    // Other kinds of backup are passed over before their position is looked at, so only a full
    // backup with a bad position is refused.
    if (row.type != kFullDatabase) continue;
    if (!row.position) Refuse(file, "a posição de um dos seus conjuntos não é um número válido.");
    // Full backups at positions 1, 3 and 2 give the one at 3. The pointer stays valid because rows
    // is not changed after this.
    if (!chosen || *row.position > *chosen->position) chosen = &row;
  }
  if (!chosen) {
    Refuse(file, "ele é " + KindOf(rows.back().type) +
                     ", não um backup completo da base de dados; só um backup completo pode "
                     "ser importado.");
  }
  if (!chosen->major || !chosen->minor) {
    Refuse(file, "a versão do servidor que o fez não é um número válido.");
  }
  // Pairs compare the major number first, then the minor: a backup from 10.50 is refused on 10.00,
  // while one from 9.99 or from the same version is accepted.
  if (std::pair(*chosen->major, *chosen->minor) >
      std::pair(server.majorVersion, server.minorVersion)) {
    Refuse(file, "ele foi feito por um servidor mais novo (versão " +
                     Version(*chosen->major, *chosen->minor) + ") do que este (versão " +
                     Version(server.majorVersion, server.minorVersion) + "), que não o aceita.");
  }
  // The count covers the sets of all types in the file, not just the full backups.
  return {*chosen->position, static_cast<int>(rows.size()), chosen->database,
          DisplayedDate(chosen->startDate), chosen->hasChecksums};
}

}  // namespace scripts
