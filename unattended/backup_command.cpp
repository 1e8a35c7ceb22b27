// SPDX-License-Identifier: MIT
#include "unattended/backup_command.h"

#include <stdexcept>

#include "common/code_page.h"
#include "common/text.h"
#include "scripts/script_values.h"
#include "unattended/backup_file_name.h"
#include "unattended/checked_backup_folder.h"
#include "unattended/last_run.h"
#include "utilbd_version.h"

namespace unattended {
namespace {

// Turns the arguments of utilbd-backup into a BackupCommandLine, then carries it out through the
// ports and the scheduler. ParseBackupCommandLine picks the action from the first argument and
// leaves names, folder and options to ParseRequest, raising UsageError on a wrong line.
// RunBackupCommand passes the parsed line to Dispatch, which chooses the code for its action and
// yields the exit code. Scheduling closes the circle: JobOf composes a command line that this same
// parser later reads as a plain backup run.
constexpr const char* kUsage =
    "uso: utilbd-backup NOME PASTA [--manter N]\n"
    "     utilbd-backup --agendar HH:MM NOME PASTA [--manter N]\n"
    "     utilbd-backup --desagendar NOME\n"
    "     utilbd-backup --agendados\n"
    "     utilbd-backup --help | --version\n";

constexpr const char* kHelpDetails =
#ifdef _WIN32
    "Faz o backup da base NOME num arquivo novo, PASTA\\NOME_AAAA-MM-DD_HHMMSS.bak,\n"
#else
    "Faz o backup da base NOME num arquivo novo, PASTA/NOME_AAAA-MM-DD_HHMMSS.bak,\n"
#endif
    "verifica-o com RESTORE VERIFYONLY e só então lhe dá esse nome; um backup que\n"
    "falha é apagado.\n"
    "  --manter N     depois de um backup verificado, apaga os backups mais antigos\n"
    "                 da base nessa pasta além dos N mais novos (só os que o\n"
#ifdef _WIN32
    "                 utilbd-backup verificou e anotou em PASTA\\NOME.utilbd-backup)\n"
    "  --agendar      registra o mesmo comando no Agendador de Tarefas do Windows,\n"
    "                 todo dia a HH:MM\n"
#else
    "                 utilbd-backup verificou e anotou em PASTA/NOME.utilbd-backup)\n"
    "  --agendar      registra o mesmo comando no agendador do sistema (um timer do\n"
    "                 systemd do usuário, senão o cron), todo dia a HH:MM\n"
#endif
    "  --desagendar   remove o agendamento da base NOME\n"
    "  --agendados    lista os backups agendados e como terminou a última execução\n"
    "  --registrar-saida  manda o texto do console para o registro (as tarefas\n"
    "                 agendadas o usam)\n"
    "Cada execução acrescenta uma linha ao registro utilbd-backup.log, em\n"
#ifdef _WIN32
    "%LOCALAPPDATA%\\utilbd: data e hora, base, arquivo, tamanho, duração e OK ou\n"
    "FALHOU com o motivo.\n"
#else
    "~/.local/share/utilbd (ou $XDG_DATA_HOME/utilbd): data e hora, base, arquivo,\n"
    "tamanho, duração e OK ou FALHOU com o motivo.\n"
#endif
    "Código de saída: 0 feito; 1 falhou; 2 linha de comando errada.\n";

// Four digits at most: ParseKeep relies on this when it refuses longer texts before converting
// them.
constexpr int kMostKept = 9999;

bool IsOption(const std::string& argument) {
  return argument.starts_with("-");
}

// Gives -1 when a character is not a digit. The caller must keep from + count within the text and
// count small enough for an int. A count of zero gives 0, not -1, so an empty text has to be
// caught by the caller.
int Digits(const std::string& text, std::size_t from, std::size_t count) {
  int value = 0;
  for (std::size_t i = from; i < from + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// "2:30" or "02:30".
void ParseTime(const std::string& text, BackupCommandLine& line) {
  const std::size_t colon = text.find(':');
  // For "2:30" the colon is at 1 and the size is 4, so the hour is read from one digit and the
  // minute from the two after the colon. Without a colon, find gives npos, which is neither 1 nor
  // 2, and the -1 values lead to the same error as "24:00".
  const bool shaped = (colon == 1 || colon == 2) && text.size() == colon + 3;
  line.hour = shaped ? Digits(text, 0, colon) : -1;
  line.minute = shaped ? Digits(text, colon + 1, 2) : -1;
  if (line.hour < 0 || line.hour > 23 || line.minute < 0 || line.minute > 59) {
    throw UsageError("hora inválida: " + text + " (use HH:MM, de 00:00 a 23:59)");
  }
}

int ParseKeep(const std::string& text) {
  // The length is tested first so that Digits cannot overflow: "10000" is refused unread. "0007"
  // is accepted as 7, while "0" and the empty text fail the checks below.
  const int keep = text.size() <= 4 ? Digits(text, 0, text.size()) : -1;
  if (text.empty() || keep < 1 || keep > kMostKept) {
    throw UsageError("--manter pede um número de 1 a " + std::to_string(kMostKept) + ": " + text);
  }
  return keep;
}

// NOME PASTA [--manter N], in any order of the option, and --registrar-saida.
void ParseRequest(const std::vector<std::string>& arguments, std::size_t from,
                  BackupCommandLine& line, std::size_t wanted) {
  std::vector<std::string> values;
  for (std::size_t i = from; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // With wanted at 1, as for --desagendar, this test fails and --manter is refused below as an
    // unknown option.
    if (argument == "--manter" && wanted == 2) {
      // The increment consumes the number, so it is never taken for the name or the folder. When
      // --manter is repeated, the last number stands.
      if (++i == arguments.size()) throw UsageError("falta o número depois de --manter");
      line.request.keep = ParseKeep(arguments[i]);
    } else if (argument == "--registrar-saida") {
      line.outputToLog = true;
    } else if (IsOption(argument)) {
      // This comes before the positional values, so a database name or folder that begins with "-"
      // is refused as an option.
      throw UsageError("opção desconhecida: " + argument);
    } else if (values.size() == wanted) {
      throw UsageError("argumento a mais: " + argument);
    } else {
      values.push_back(argument);
    }
  }
  // The values are positional: one value alone is taken as the name, and it is the folder that is
  // reported missing.
  if (values.empty()) throw UsageError("falta o nome da base");
  if (values.size() < wanted) throw UsageError("falta a pasta dos backups");
  line.request.database = common::Trim(values[0]);
  if (wanted == 2) line.request.folder = values[1];
}

// For the actions that take nothing else: even a valid option after --help, --version or
// --agendados is an error.
BackupCommandLine Alone(const std::vector<std::string>& arguments, BackupAction action) {
  if (arguments.size() > 1) throw UsageError("argumento a mais: " + arguments[1]);
  BackupCommandLine line;
  line.action = action;
  return line;
}

// The job runs this very program, with the folder made absolute, its output to the log.
platform::DailyJob JobOf(const BackupCommandLine& line, const BackupPorts& ports) {
  const BackupRequest& request = line.request;
  // The name and folder are checked when the job is registered, so a wrong one is told to the user
  // now and not at the first nightly run. The default stamp has sequence 1 and only serves to give
  // the checked path the form of a real backup's name.
  const std::string folder =
      CheckedBackupFolder(request, BackupFileName(request.database, {}), ports);
  platform::DailyJob job{request.database, line.hour, line.minute, {}};
  // The order must stay one that ParseRequest accepts. For VENDAS kept to 7 the arguments are
  // VENDAS, the absolute folder, --manter, 7 and --registrar-saida; with no scheduling option
  // first, they parse as kRun.
  job.command = {ports.system.ExecutablePath(), request.database, folder};
  if (request.keep)
    job.command.insert(job.command.end(), {"--manter", std::to_string(*request.keep)});
  // Added to each job, whether or not the option was on the scheduling command line.
  job.command.push_back("--registrar-saida");
  return job;
}

int Schedule(const BackupCommandLine& line, const BackupPorts& ports,
             platform::Scheduler& scheduler, std::ostream& out) {
  const platform::DailyJob job = JobOf(line, ports);
  // Registering comes before any output, so an exception from it leaves no message claiming
  // success.
  const std::string where = scheduler.Register(job);
  out << "Backup da base " << line.request.database << " agendado para todo dia às "
      << TimeText(job) << " (" << where << ").\n"
      << "Cada execução fica registrada em " << ports.log.Path() << ".\n";
  return kBackupDone;
}

int Unschedule(const BackupCommandLine& line, const BackupPorts& ports,
               platform::Scheduler& scheduler, std::ostream& out, std::ostream& err) {
  // The name goes through the script values' check before the scheduler is asked to remove
  // anything. There is no folder to check here, since --desagendar takes the name alone.
  scripts::CheckScriptValues({scripts::DatabaseNameValue(line.request.database)},
                             common::CodePage::Numbered(ports.system.ScriptCodePage()));
  // Having nothing to remove counts as a failure: the message goes to err and the exit code is 1.
  if (!scheduler.Remove(line.request.database)) {
    err << "utilbd-backup: não há backup agendado da base " << line.request.database << ".\n";
    return kBackupFailed;
  }
  out << "Agendamento do backup da base " << line.request.database << " removido.\n";
  return kBackupDone;
}

// Each job's database and time, what its last run came to, and the command it runs.
int List(platform::Scheduler& scheduler, platform::RunLog& log, std::ostream& out) {
  const std::vector<platform::ScheduledEntry> entries = scheduler.List();
  if (entries.empty()) {
    out << "Nenhum backup agendado.\n";
    return kBackupDone;
  }
  // Read once and shared by all entries, and not read at all when nothing is scheduled.
  const std::vector<std::string> lines = log.Lines();
  for (const platform::ScheduledEntry& entry : entries) {
    const auto last = LastRunResult(lines, entry.name);
    out << entry.name << " às " << entry.time << ": "
        << (last ? "última execução " + *last : std::string("nenhuma execução registrada"))
        << "\n    " << entry.command << '\n';
  }
  return kBackupDone;
}

int Dispatch(const BackupCommandLine& line, const BackupPorts& ports,
             const SchedulerSource& scheduler, std::ostream& out, std::ostream& err) {
  switch (line.action) {
    case BackupAction::kHelp:
    case BackupAction::kVersion:
      // The dereference relies on HelpOrVersionText giving a text for exactly these two actions;
      // another action sent here would need a text there too.
      out << *HelpOrVersionText(line);
      return kBackupDone;
    case BackupAction::kSchedule:
      return Schedule(line, ports, scheduler(), out);
    case BackupAction::kUnschedule:
      return Unschedule(line, ports, scheduler(), out, err);
    case BackupAction::kList:
      return List(scheduler(), ports.log, out);
    case BackupAction::kRun:
      // The backup is run after the switch, so a new action without a case of its own returning
      // would start one.
      break;
  }
  return RunUnattendedBackup(line.request, ports, out, err) ? kBackupDone : kBackupFailed;
}

}  // namespace

BackupCommandLine ParseBackupCommandLine(const std::vector<std::string>& arguments) {
  if (arguments.empty()) throw UsageError("falta o nome da base");
  // The action options count only in first place: "VENDAS PASTA --agendar" ends in ParseRequest as
  // an unknown option.
  const std::string& first = arguments[0];
  if (first == "--help") return Alone(arguments, BackupAction::kHelp);
  if (first == "--version") return Alone(arguments, BackupAction::kVersion);
  if (first == "--agendados") return Alone(arguments, BackupAction::kList);
  // The action is kRun by default, which is what the last branch below relies on.
  BackupCommandLine line;
  if (first == "--agendar") {
    if (arguments.size() < 2) throw UsageError("falta a hora depois de --agendar");
    ParseTime(arguments[1], line);
    line.action = BackupAction::kSchedule;
    // Starts at 2 to skip --agendar and its time, already read above; a wrong time is therefore
    // reported before a missing name.
    ParseRequest(arguments, 2, line, 2);
  } else if (first == "--desagendar") {
    line.action = BackupAction::kUnschedule;
    ParseRequest(arguments, 1, line, 1);
  } else {
    ParseRequest(arguments, 0, line, 2);
  }
  return line;
}

std::optional<std::string> HelpOrVersionText(const BackupCommandLine& line) {
  if (line.action == BackupAction::kHelp) return std::string(kUsage) + kHelpDetails;
  if (line.action == BackupAction::kVersion) {
    return std::string("utilbd-backup ") + UTILBD_VERSION + "\n";
  }
  return std::nullopt;
}

std::string UsageErrorText(const UsageError& error) {
  // Shows the short usage only; the details are kept for --help.
  return "utilbd-backup: " + std::string(error.what()) + "\n" + kUsage;
}

int RunBackupCommand(const BackupCommandLine& line, const BackupPorts& ports,
                     const SchedulerSource& scheduler, std::ostream& out, std::ostream& err) {
  // Covers the scheduler source as well, which is called inside Dispatch, so a system without a
  // usable scheduler ends in a message and exit code 1. kBackupUsage is not returned from here,
  // because the command line has been parsed by then.
  try {
    return Dispatch(line, ports, scheduler, out, err);
  } catch (const std::exception& error) {
    err << "utilbd-backup: " << error.what() << '\n';
    return kBackupFailed;
  }
}

}  // namespace unattended
