// SPDX-License-Identifier: MIT
#include "platform/unattended/windows_scheduler.h"

#include <QString>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <utility>

#include "common/code_page.h"
#include "common/command_line.h"
#include "common/path.h"
#include "common/text.h"
#include "platform/os/script_file.h"
#include "platform/os/utf8_path.h"
#include "platform/unattended/job_name.h"
#include "platform/unattended/utf16_le.h"

namespace platform::unattended {
namespace {

// Keeps daily jobs as Windows scheduled tasks by running schtasks and reading its output. Register
// turns the job into an XML definition, passes it through a temporary file, and then CheckKept
// queries the task and compares its time, program and arguments with the job. JobPath ties the
// operations together: it names the task to create, query or delete, and its folder prefix is how
// List picks out this program's tasks. Schtasks runs each command and turns its output into UTF-8,
// leaving the exit code for the caller to judge.
constexpr std::string_view kFolder = "\\utilbd-backup\\";

constexpr std::size_t kMostNameInTask = 64;

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// Starts at 1 because the program itself goes in a separate element. JobDefinition writes this
// text and CheckKept compares against it, so both must build it here.
std::string ArgumentsText(const platform::DailyJob& job) {
  std::string arguments;
  for (std::size_t i = 1; i < job.command.size(); ++i) {
    arguments += (i > 1 ? " " : "") + WindowsQuoted(job.command[i]);
  }
  return arguments;
}

// The fields of one line of schtasks' CSV output.
std::vector<std::string> CsvFields(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // A doubled quote inside a quoted field stands for one quote, and must be tested before the
    // plain quote below, which would end the field. The line "a ""b"", c",d gives the fields a
    // "b", c and d.
    if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"') {
      field += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.push_back(std::move(field));
      // A string that was moved from has no promised content, so it is cleared before the next
      // field is gathered.
      field.clear();
    } else if (c != '\r') {
      field += c;
    }
  }
  // The last field has no comma after it. An empty line therefore gives one empty field, which
  // List drops by its field count.
  fields.push_back(std::move(field));
  return fields;
}

// "21/12/2026 02:30:00" gives "02:30"; what is not a time stays as schtasks wrote it.
std::string TimeOf(const std::string& nextRun) {
  const std::size_t colon = nextRun.find(':');
  // A colon with fewer than two characters before it would make the subtraction below wrap around,
  // so such text is returned as it is.
  if (colon == std::string::npos || colon < 2) return nextRun;
  return nextRun.substr(colon - 2, 5);
}

}  // namespace

std::string WindowsQuoted(const std::string& argument) {
  if (argument.find('%') != std::string::npos) {
    throw platform::SystemError("O Agendador de Tarefas não aceita \"%\" num comando: " + argument);
  }
  std::string quoted = "\"";
  // Backslashes are held back until the next character is known, since how many to write depends
  // on whether a quote follows.
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Before a quote, the held backslashes are doubled and one more escapes the quote: one
    // backslash and a quote become three backslashes and a quote. Before any other character they
    // are written unchanged.
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    quoted += c;
    backslashes = 0;
  }
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}

std::string TaskName(const std::string& name) {
  return CappedName(name, kMostNameInTask);
}

std::string JobPath(const std::string& name) {
  return std::string(kFolder) + TaskName(name);
}

// Written by Qt's XML writer, which escapes every text; the declaration is the file's own, UTF-16.
std::string JobDefinition(const platform::DailyJob& job) {
  char start[32];
  // The date is only a starting day in the past; with an interval of one day, the time of day is
  // what sets the runs. 02:30 gives "2000-01-01T02:30:00".
  std::snprintf(start, sizeof start, "2000-01-01T%02d:%02d:00", job.hour, job.minute);
  QString body;
  QXmlStreamWriter xml(&body);
  xml.setAutoFormatting(true);
  xml.setAutoFormattingIndent(2);
  // Version 1.2: what the scheduler of Windows Vista and 7 takes, and every later one.
  xml.writeStartElement(QStringLiteral("Task"));
  xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.2"));
  // Called after the start of Task so that the namespace is declared on that element and covers
  // those inside it.
  xml.writeDefaultNamespace(
      QStringLiteral("http://schemas.microsoft.com/windows/2004/02/mit/task"));
  xml.writeStartElement(QStringLiteral("RegistrationInfo"));
  xml.writeTextElement(QStringLiteral("Description"),
                       Q(std::string(platform::kJobDescription) + job.name));
  xml.writeEndElement();
  xml.writeStartElement(QStringLiteral("Triggers"));
  xml.writeStartElement(QStringLiteral("CalendarTrigger"));
  xml.writeTextElement(QStringLiteral("StartBoundary"), QString::fromLatin1(start));
  xml.writeTextElement(QStringLiteral("Enabled"), QStringLiteral("true"));
  xml.writeStartElement(QStringLiteral("ScheduleByDay"));
  xml.writeTextElement(QStringLiteral("DaysInterval"), QStringLiteral("1"));
  xml.writeEndElement();
  xml.writeEndElement();
  xml.writeEndElement();
  xml.writeStartElement(QStringLiteral("Principals"));
  xml.writeStartElement(QStringLiteral("Principal"));
  // The Context attribute of Actions below refers to this id, so the two values must stay the
  // same.
  xml.writeAttribute(QStringLiteral("id"), QStringLiteral("Author"));
  // The task runs with the token of the user's open session, so no password has to be given or
  // stored.
  xml.writeTextElement(QStringLiteral("LogonType"), QStringLiteral("InteractiveToken"));
  xml.writeTextElement(QStringLiteral("RunLevel"), QStringLiteral("LeastPrivilege"));
  xml.writeEndElement();
  xml.writeEndElement();
  xml.writeStartElement(QStringLiteral("Settings"));
  // A start while the job is still running is ignored, battery power neither prevents nor stops a
  // run, a missed run starts when it can, and a run is ended after 12 hours.
  const std::pair<const char*, const char*> settings[] = {
      {"MultipleInstancesPolicy", "IgnoreNew"}, {"DisallowStartIfOnBatteries", "false"},
      {"StopIfGoingOnBatteries", "false"},      {"StartWhenAvailable", "true"},
      {"ExecutionTimeLimit", "PT12H"},          {"Enabled", "true"},
  };
  for (const auto& [name, value] : settings) {
    xml.writeTextElement(QString::fromLatin1(name), QString::fromLatin1(value));
  }
  xml.writeEndElement();
  xml.writeStartElement(QStringLiteral("Actions"));
  xml.writeAttribute(QStringLiteral("Context"), QStringLiteral("Author"));
  xml.writeStartElement(QStringLiteral("Exec"));
  // The program is written without quotes, unlike the arguments. An empty command makes at()
  // throw.
  xml.writeTextElement(QStringLiteral("Command"), Q(job.command.at(0)));
  xml.writeTextElement(QStringLiteral("Arguments"), Q(ArgumentsText(job)));
  xml.writeEndElement();
  xml.writeEndElement();
  xml.writeEndElement();
  // The text returned is still UTF-8 although it declares UTF-16; Utf16Document does the
  // conversion that makes the declaration true.
  return "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + body.toStdString();
}

// Walks the XML with a stack of element names and files each piece of text under its path, such as
// "Task/Actions/Exec/Command". The names are local ones, so the namespace plays no part in the
// lookup.
KeptJob ReadKeptJob(const std::string& definition) {
  std::string text = definition;
  // The declaration names the file's encoding, which the text here no longer has.
  if (text.starts_with("<?xml")) text.erase(0, text.find("?>") + 2);
  QXmlStreamReader xml(Q(text));
  std::map<QString, std::string> values;
  QStringList path;
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      path << xml.name().toString();
    } else if (token == QXmlStreamReader::EndElement) {
      path.removeLast();
    } else if (token == QXmlStreamReader::Characters && !xml.isWhitespace()) {
      // Text may arrive in several pieces, so it is appended. Two elements at the same path run
      // together as well, and a task with a second Exec action therefore does not match the job in
      // CheckKept.
      values[path.join(QLatin1Char('/'))] += xml.text().toString().toStdString();
    }
  }
  KeptJob kept;
  // A parse error ends the loop as the end of the document does, so it has to be asked for here.
  kept.readable = !xml.hasError();
  const std::string boundary =
      values[QStringLiteral("Task/Triggers/CalendarTrigger/StartBoundary")];
  const std::size_t t = boundary.find('T');
  if (t != std::string::npos &&
      values[QStringLiteral("Task/Triggers/CalendarTrigger/ScheduleByDay/DaysInterval")] == "1") {
    // "2000-01-01T02:30:00" gives "02:30". With an interval other than one day the time stays
    // empty, and CheckKept reports the daily trigger as missing.
    kept.time = boundary.substr(t + 1, 5);
  }
  kept.command = values[QStringLiteral("Task/Actions/Exec/Command")];
  kept.arguments = values[QStringLiteral("Task/Actions/Exec/Arguments")];
  return kept;
}

std::string Utf16Document(const std::string& utf8) {
  return "\xFF\xFE" + Utf16LeBytes(utf8);
}

WindowsScheduler::WindowsScheduler(std::string schtasks, int outputCodePage,
                                   std::string definitionFolder, CommandRunner& runner)
    : schtasks_(std::move(schtasks)),
      outputCodePage_(outputCodePage),
      definitionFolder_(std::move(definitionFolder)),
      runner_(runner) {}

// The definition is written as a new file in the user's own folder, never through what stands
// there, and removed once schtasks has read it; the task is then read back.
std::string WindowsScheduler::Register(const platform::DailyJob& job) {
  const std::string file =
      definitionFolder_ + common::kPathSeparator + "utilbd-backup-" + TaskName(job.name) + ".xml";
  platform::os::WriteScriptFile(file, Utf16Document(JobDefinition(job)));
  // /F replaces a task of the same name without asking, so registering a job again updates it.
  const CommandResult result = Schtasks({"/Create", "/TN", JobPath(job.name), "/XML", file, "/F"});
  std::error_code ignored;
  // Done before the exit code is looked at, so the definition is deleted after a refused creation
  // too. A failure to delete it does not fail the registration.
  std::filesystem::remove(platform::os::Utf8Path(file), ignored);
  if (result.exitCode != 0) throw platform::SystemError("schtasks /Create falhou: " + result.out);
  CheckKept(job);
  return "tarefa " + JobPath(job.name) + " do Agendador de Tarefas";
}

void WindowsScheduler::CheckKept(const platform::DailyJob& job) {
  const CommandResult result = Schtasks({"/Query", "/TN", JobPath(job.name), "/XML"});
  // A failed query is parsed as empty text, not as the error message schtasks printed.
  const KeptJob kept = ReadKeptJob(result.exitCode == 0 ? result.out : std::string());
  std::string missing;
  if (result.exitCode != 0 || !kept.readable) {
    missing = "a tarefa não pôde ser lida de volta";
  } else if (kept.time != platform::TimeText(job)) {
    missing = "falta o gatilho diário às " + platform::TimeText(job);
  } else if (kept.command != job.command.at(0) || kept.arguments != ArgumentsText(job)) {
    missing = "falta o comando " + job.command.at(0) + " " + ArgumentsText(job);
  } else {
    return;
  }
  Schtasks({"/Delete", "/TN", JobPath(job.name), "/F"});
  throw platform::SystemError("O Agendador de Tarefas não guardou a tarefa " + JobPath(job.name) +
                              " como pedido (" + missing + "); ela foi removida.");
}

bool WindowsScheduler::Remove(const std::string& name) {
  // A query that fails is taken to mean there is no such task, and nothing is deleted.
  if (Schtasks({"/Query", "/TN", JobPath(name)}).exitCode != 0) return false;
  const CommandResult result = Schtasks({"/Delete", "/TN", JobPath(name), "/F"});
  if (result.exitCode != 0) throw platform::SystemError("schtasks /Delete falhou: " + result.out);
  return true;
}

// The verbose CSV: the job's name is field 1, its next run field 2, its command field 8.
std::vector<platform::ScheduledEntry> WindowsScheduler::List() {
  const CommandResult result = Schtasks({"/Query", "/FO", "CSV", "/NH", "/V"});
  if (result.exitCode != 0) throw platform::SystemError("schtasks /Query falhou: " + result.out);
  std::vector<platform::ScheduledEntry> entries;
  std::istringstream lines(result.out);
  for (std::string line; std::getline(lines, line);) {
    const std::vector<std::string> fields = CsvFields(line);
    // The query lists the tasks of the whole system, so those outside this program's folder are
    // skipped. The count check comes first because fields up to index 8 are read below.
    if (fields.size() < 9 || !fields[1].starts_with(kFolder)) continue;
    // The database's name whole from the command, where the task's name carries it cut.
    std::string name = fields[1].substr(kFolder.size());
    const std::vector<std::string> words = common::SplitCommandLine(fields[8]);
    // The second word of the command is believed only if it leads back to this very task path,
    // with the same cut and hash. Otherwise the name in the task path is kept.
    if (words.size() > 1 && JobPath(words[1]) == fields[1]) name = words[1];
    entries.push_back({name, TimeOf(fields[2]), fields[8]});
  }
  return entries;
}

CommandResult WindowsScheduler::Schtasks(const std::vector<std::string>& arguments) {
  CommandResult result = runner_.Run(schtasks_, arguments);
  // A definition may come as the scheduler keeps it, in UTF-16 LE, with or without its mark.
  const bool wide = result.out.starts_with("\xFF\xFE") ||
                    (result.out.size() > 1 && result.out[0] != '\0' && result.out[1] == '\0');
  if (wide) {
    // The mark is skipped because Utf8OfUtf16Le expects bytes without one.
    const std::size_t from = result.out.starts_with("\xFF\xFE") ? 2 : 0;
    result.out = Utf8OfUtf16Le(std::string_view(result.out).substr(from));
  } else {
    result.out = common::CodePage::Numbered(outputCodePage_).Decode(result.out);
  }
  return result;
}

}  // namespace platform::unattended
