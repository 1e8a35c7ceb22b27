// SPDX-License-Identifier: MIT
#include "unattended/unattended_backup.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

#include "catalogue/program_connection.h"
#include "catalogue/server_facts.h"
#include "common/text.h"
#include "unattended/backup_file_name.h"
#include "unattended/backup_statements.h"
#include "unattended/checked_backup_folder.h"

namespace unattended {
namespace {

// What the log line of a run tells.
struct RunRecord {
  platform::LocalDateTime started;
  std::string database;
  std::string server;  // the one the run connects to, named even when it cannot
  std::string file = "-";
  std::string size = "-";
};

std::string OneLine(const std::string& text) {
  return common::ReplaceAll(common::ReplaceAll(common::Trim(text), "\r\n", " "), "\n", " ");
}

std::string DateTimeText(const platform::LocalDateTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

// Seconds with one decimal, the Brazilian way: "12,5 s".
std::string DurationText(std::int64_t milliseconds) {
  const std::int64_t tenths = (milliseconds < 0 ? 0 : milliseconds) / 100;
  return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " s";
}

std::string LogLine(const RunRecord& record, std::int64_t milliseconds,
                    const std::string& outcome) {
  // A refused name or folder may hold a line break; the log keeps one line a run.
  return DateTimeText(record.started) + " | " + OneLine(record.database) + " | " +
         OneLine(record.file) + " | " + record.size + " | " + DurationText(milliseconds) + " | " +
         record.server + " | " + outcome;
}

// Removes what a failed run left under the temporary name; says so when it cannot.
std::string Discarded(platform::BackupFolder& folder, const std::string& partial) {
  try {
    if (folder.Exists(partial)) folder.Remove(partial);
    return {};
  } catch (const std::exception& error) {
    return " O arquivo temporário não pôde ser apagado: " + std::string(error.what());
  }
}

void RunStep(const char* failure, const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception& error) {
    throw std::runtime_error(std::string(failure) + OneLine(error.what()));
  }
}

// The backup under the temporary name, verified, then given its own name.
void WriteVerifiedBackup(const std::string& database, const std::string& file, bool checksum,
                         const BackupPorts& ports, std::ostream& out) {
  const std::string partial = PartialFileName(file);
  for (const std::string& path : {file, partial}) {
    if (ports.folder.Exists(path)) throw std::runtime_error("Já existe " + path + ".");
  }
  const platform::MessageSink print = [&out](const std::string& message) {
    out << message << std::endl;
  };
  out << "Backup da base " << database << " em " << file << std::endl;
  try {
    RunStep("O backup falhou: ", [&] {
      ports.connection.ExecuteWithMessages(BackupToDiskStatement(database, partial, checksum),
                                           print);
    });
    out << "Verificando o backup..." << std::endl;
    RunStep("O backup não passou na verificação: ", [&] {
      ports.connection.ExecuteWithMessages(VerifyOnlyStatement(partial, checksum), print);
    });
    RunStep("O backup verificado não pôde receber o seu nome: ",
            [&] { ports.system.RenameNoReplace(partial, file); });
  } catch (const std::exception& error) {
    throw std::runtime_error(error.what() + Discarded(ports.folder, partial));
  }
}

// The database's oldest backups beyond the newest `keep`; never the one just written, even when
// a wrong clock once stamped another one later.
void RemoveOldBackups(const std::string& folder, const std::string& database,
                      const std::string& fresh, int keep, platform::BackupFolder& files,
                      std::ostream& out) {
  RunStep("O backup foi gravado e verificado, mas os antigos não puderam ser apagados: ", [&] {
    for (const std::string& name : BackupsBeyondNewest(files.FileNames(folder), database, keep)) {
      if (name == fresh) continue;
      files.Remove(PathInFolder(folder, name));
      out << "Backup antigo apagado: " << PathInFolder(folder, name) << std::endl;
    }
  });
}

void BackUp(const BackupRequest& request, const BackupPorts& ports, RunRecord& record,
            std::ostream& out) {
  const std::string name = BackupFileName(request.database, record.started);
  // Named in the log even when refused.
  record.file = PathInFolder(ports.folder.AbsolutePath(request.folder), name);
  const std::string folder = CheckedBackupFolder(request, name, ports);
  catalogue::OpenProgramConnection(ports.connection, ports.settings, ports.system);
  // The version alone: a login that may not see the server's files still backs up.
  const int major = catalogue::ReadServerVersion(ports.connection).major;
  WriteVerifiedBackup(request.database, record.file, ServerHasChecksum(major), ports, out);
  record.size = std::to_string(ports.folder.FileSize(record.file)) + " bytes";
  if (request.keep)
    RemoveOldBackups(folder, request.database, name, *request.keep, ports.folder, out);
}

}  // namespace

bool RunUnattendedBackup(const BackupRequest& request, const BackupPorts& ports, std::ostream& out,
                         std::ostream& err) {
  const std::int64_t start = ports.clock.Milliseconds();
  RunRecord record{ports.system.Now(), request.database,
                   catalogue::ServerName(ports.settings, ports.system)};
  std::string outcome = "OK";
  try {
    BackUp(request, ports, record, out);
    out << "Backup concluído e verificado: " << record.file << " (" << record.size << ")."
        << std::endl;
  } catch (const std::exception& error) {
    outcome = "FALHOU: " + OneLine(error.what());
    err << "utilbd-backup: " << OneLine(error.what()) << std::endl;
  }
  try {
    ports.log.Append(LogLine(record, ports.clock.Milliseconds() - start, outcome));
  } catch (const std::exception& error) {
    err << "utilbd-backup: o registro " << ports.log.Path()
        << " não pôde ser gravado: " << OneLine(error.what()) << std::endl;
    return false;
  }
  return outcome == "OK";
}

}  // namespace unattended
