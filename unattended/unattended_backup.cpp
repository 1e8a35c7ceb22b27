// SPDX-License-Identifier: MIT
#include "unattended/unattended_backup.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "catalogue/program_connection.h"
#include "catalogue/server_facts.h"
#include "common/text.h"
#include "unattended/backup_file_name.h"
#include "unattended/backup_record.h"
#include "unattended/backup_statements.h"
#include "unattended/checked_backup_folder.h"

namespace unattended {
namespace {

// How long a run waits for another run of the same database in the same folder.
constexpr std::int64_t kLongestWaitMinutes = 60;
constexpr int kMostRunsInASecond = 999;

// What the log line of a run tells, and what the run holds.
struct RunRecord {
  platform::LocalDateTime started;
  std::string database;
  std::string server;  // the one the run connects to, named even when it cannot
  std::string file = "-";
  std::string size = "-";
  // The database's record in the folder, held for the whole run once it is begun.
  std::unique_ptr<platform::HeldFile> held;
  bool begun = false;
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

// One line of the log: when, which database, which file, its size, how long, the server the run
// reached ("-" for a note of no run's), what came of it. A refused name or folder may hold a line
// break; the log keeps one line a run.
std::string LogLine(const std::string& when, const std::string& database, const std::string& file,
                    const std::string& size, const std::string& duration, const std::string& server,
                    const std::string& outcome) {
  return when + " | " + OneLine(database) + " | " + OneLine(file) + " | " + size + " | " +
         duration + " | " + server + " | " + outcome;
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

// The record of the database's backups in the folder, once no other run holds it.
std::unique_ptr<platform::HeldFile> HoldRecord(const std::string& folder,
                                               const std::string& database,
                                               const BackupPorts& ports, std::ostream& out) {
  const std::string path = PathInFolder(folder, RecordFileName(database));
  if (auto held = ports.folder.Hold(path, 0)) return held;
  out << "Outra execução do backup da base " << database
      << " nesta pasta está em andamento; esperando que termine (até " << kLongestWaitMinutes
      << " minutos)..." << std::endl;
  if (auto held = ports.folder.Hold(path, kLongestWaitMinutes * 60 * 1000)) return held;
  throw std::runtime_error("Outra execução do backup da base " + database +
                           " nesta pasta não terminou em " + std::to_string(kLongestWaitMinutes) +
                           " minutos; este backup não foi feito.");
}

// What runs that no longer run left: a line in the log for the one that never ended, and the
// temporary files of the database in the folder, which no run holding the record is writing.
BackupRecord CloseEarlierRuns(const std::string& folder, const std::string& database,
                              platform::HeldFile& held, const BackupPorts& ports,
                              std::ostream& out) {
  const std::string text = held.Text();
  // A line cut short by a power cut stays no line: the next one starts on a line of its own.
  if (!text.empty() && !text.ends_with('\n')) held.Append("");
  BackupRecord record = ReadRecord(text);
  if (record.unfinished) {
    ports.log.Append(LogLine(record.unfinished->started, database, record.unfinished->file, "-",
                             "-", "-", "não terminou"));
    held.Append(EndedLine());
  }
  for (const std::string& name : ports.folder.FileNames(folder)) {
    if (!IsPartialFileOf(name, database)) continue;
    ports.folder.Remove(PathInFolder(folder, name));
    out << "Arquivo temporário de uma execução que não terminou apagado: "
        << PathInFolder(folder, name) << std::endl;
  }
  return record;
}

// The first name of the second the run began in that no file has: a run in the same second as
// an earlier one still gets a name of its own.
std::string FreeFileName(const std::string& folder, const std::string& database,
                         const platform::LocalDateTime& started, platform::BackupFolder& files) {
  for (int sequence = 1; sequence <= kMostRunsInASecond; ++sequence) {
    const std::string name = BackupFileName(database, {started, sequence});
    if (!files.Exists(PathInFolder(folder, name)) &&
        !files.Exists(PathInFolder(folder, PartialFileName(name)))) {
      return name;
    }
  }
  throw std::runtime_error("Já existem " + std::to_string(kMostRunsInASecond) +
                           " backups da base " + database + " deste segundo.");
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

// The backups that count towards `keep`: regular files of the database's exact pattern that a
// run of this program verified (and that still have the size they had then), stamped no later
// than now. A file stamped later is named in the log, and neither counted nor removed.
std::vector<std::string> CountedBackups(const std::string& folder, const std::string& database,
                                        const BackupRecord& record, const BackupPorts& ports,
                                        std::ostream& out) {
  const platform::LocalDateTime now = ports.system.Now();
  std::vector<std::string> counted;
  for (const std::string& name : ports.folder.FileNames(folder)) {
    const auto stamp = StampOf(name, database);
    if (!stamp) continue;
    const std::string path = PathInFolder(folder, name);
    if (IsLater(stamp->at, now)) {
      const std::string warning =
          "AVISO: a data no nome é posterior à hora atual; não é contado nem apagado";
      ports.log.Append(LogLine(DateTimeText(now), database, path, "-", "-", "-", warning));
      out << warning << ": " << path << std::endl;
      continue;
    }
    const auto verified = record.verified.find(name);
    if (verified != record.verified.end() && ports.folder.FileSize(path) == verified->second) {
      counted.push_back(name);
    }
  }
  return counted;
}

// The database's oldest verified backups beyond the newest `keep`; never the one just written.
void RemoveOldBackups(const std::string& folder, const std::string& database,
                      const std::string& fresh, int keep, const BackupRecord& record,
                      const BackupPorts& ports, platform::HeldFile& held, std::ostream& out) {
  RunStep("O backup foi gravado e verificado, mas os antigos não puderam ser apagados: ", [&] {
    const std::vector<std::string> counted = CountedBackups(folder, database, record, ports, out);
    for (const std::string& name : BackupsBeyondNewest(counted, database, keep)) {
      if (name == fresh) continue;
      ports.folder.Remove(PathInFolder(folder, name));
      held.Append(RemovedLine(name));
      out << "Backup antigo apagado: " << PathInFolder(folder, name) << std::endl;
    }
  });
}

void BackUp(const BackupRequest& request, const BackupPorts& ports, RunRecord& run,
            std::ostream& out) {
  const std::string& database = request.database;
  const std::string firstName = BackupFileName(database, {run.started, 1});
  // Named in the log even when refused.
  run.file = PathInFolder(ports.folder.AbsolutePath(request.folder), firstName);
  const std::string folder = CheckedBackupFolder(request, firstName, ports);
  run.held = HoldRecord(folder, database, ports, out);
  BackupRecord record = CloseEarlierRuns(folder, database, *run.held, ports, out);
  const std::string name = FreeFileName(folder, database, run.started, ports.folder);
  run.file = PathInFolder(folder, name);
  run.held->Append(BeganLine(DateTimeText(run.started), run.file));
  run.begun = true;
  catalogue::OpenProgramConnection(ports.connection, ports.settings, ports.system);
  // The version alone: a login that may not see the server's files still backs up.
  const int major = catalogue::ReadServerVersion(ports.connection).major;
  WriteVerifiedBackup(database, run.file, ServerHasChecksum(major), ports, out);
  const std::uint64_t size = ports.folder.FileSize(run.file);
  run.size = std::to_string(size) + " bytes";
  run.held->Append(VerifiedLine(name, size));
  record.verified[name] = size;
  if (request.keep) {
    RemoveOldBackups(folder, database, name, *request.keep, record, ports, *run.held, out);
  }
}

}  // namespace

bool RunUnattendedBackup(const BackupRequest& request, const BackupPorts& ports, std::ostream& out,
                         std::ostream& err) {
  const std::int64_t start = ports.clock.Milliseconds();
  RunRecord run;
  run.started = ports.system.Now();
  run.database = request.database;
  run.server = catalogue::ServerName(ports.settings, ports.system);
  std::string outcome = "OK";
  try {
    BackUp(request, ports, run, out);
    out << "Backup concluído e verificado: " << run.file << " (" << run.size << ")." << std::endl;
  } catch (const std::exception& error) {
    outcome = "FALHOU: " + OneLine(error.what());
    err << "utilbd-backup: " << OneLine(error.what()) << std::endl;
  }
  bool logged = true;
  try {
    ports.log.Append(LogLine(DateTimeText(run.started), run.database, run.file, run.size,
                             DurationText(ports.clock.Milliseconds() - start), run.server,
                             outcome));
  } catch (const std::exception& error) {
    err << "utilbd-backup: o registro " << ports.log.Path()
        << " não pôde ser gravado: " << OneLine(error.what()) << std::endl;
    logged = false;
  }
  // Only now has the run ended: one killed before this line is told by the next.
  try {
    if (run.begun) run.held->Append(EndedLine());
  } catch (const std::exception& error) {
    err << "utilbd-backup: " << OneLine(error.what()) << std::endl;
  }
  return logged && outcome == "OK";
}

}  // namespace unattended
