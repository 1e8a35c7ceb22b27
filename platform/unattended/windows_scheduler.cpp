// SPDX-License-Identifier: MIT
#include "platform/unattended/windows_scheduler.h"

#include <QString>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "common/code_page.h"
#include "common/path.h"
#include "common/text.h"
#include "platform/os/utf8_path.h"

namespace platform::unattended {
namespace {

// Registers daily jobs as tasks in one folder of the Windows Task Scheduler by running schtasks. A
// job becomes an XML definition, converted to UTF-16 and passed in a temporary file; removal and
// listing need only the task's path. The folder prefix ties these together: it is put before the
// name when a task is made, and List uses it to pick out its own tasks and strips it again. Output
// from schtasks is decoded from the given code page before it is read.
constexpr std::string_view kFolder = "\\utilbd-backup\\";

std::string XmlText(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&apos;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string ArgumentsText(const platform::DailyJob& job) {
  std::string arguments;
  // Starts at 1 because the program, command[0], goes in the definition's Command element.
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
    // Inside quotes, two quotes stand for one: "a""b" gives a"b. This has to be tested before the
    // single quote, which would end the quoted part.
    if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"') {
      field += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.push_back(std::move(field));
      // A moved-from string has an unspecified value, so it is emptied before the next field.
      field.clear();
    } else if (c != '\r') {
      field += c;
    }
  }
  // The last field has no comma after it. An empty line thus gives one empty field, which List
  // drops as too short.
  fields.push_back(std::move(field));
  return fields;
}

// "21/12/2026 02:30:00" gives "02:30"; what is not a time stays as schtasks wrote it.
std::string TimeOf(const std::string& nextRun) {
  const std::size_t colon = nextRun.find(':');
  // Two characters are needed before the colon for the hour; fewer would make the subtraction
  // below wrap around.
  if (colon == std::string::npos || colon < 2) return nextRun;
  return nextRun.substr(colon - 2, 5);
}

}  // namespace

std::string JobPath(const std::string& name) {
  // The name goes in as it is; the quoting of a command's arguments has no part in it.
  return std::string(kFolder) + name;
}

std::string WindowsQuoted(const std::string& argument) {
  if (argument.find('%') != std::string::npos) {
    throw platform::SystemError("O Agendador de Tarefas não aceita \"%\" num comando: " + argument);
  }
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are counted and written only once the next character is known, since they are
    // special only before a quote. There n of them become 2n + 1, the odd one escaping the quote:
    // a\"b is written with three. Before any other character they stay as they were.
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    quoted += c;
    backslashes = 0;
  }
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}

// The command must hold at least the program, as at(0) throws std::out_of_range on an empty one.
std::string JobDefinition(const platform::DailyJob& job) {
  char start[32];
  // The date only has to lie in the past; the time of day is what repeats. 2 and 30 give
  // "2000-01-01T02:30:00".
  std::snprintf(start, sizeof start, "2000-01-01T%02d:%02d:00", job.hour, job.minute);
  // Order matters here, as the task schema expects its elements in sequence. StartWhenAvailable
  // makes up for a missed run, IgnoreNew keeps a second run from starting beside one still going,
  // and PT12H ends a run after twelve hours.
  const std::string lines[] = {
      "<?xml version=\"1.0\" encoding=\"UTF-16\"?>",
      "<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">",
      "  <RegistrationInfo>",
      "    <Description>" + XmlText("utilbd-backup: backup diário da base " + job.name) +
          "</Description>",
      "  </RegistrationInfo>",
      "  <Triggers>",
      "    <CalendarTrigger>",
      "      <StartBoundary>" + std::string(start) + "</StartBoundary>",
      "      <Enabled>true</Enabled>",
      "      <ScheduleByDay>",
      "        <DaysInterval>1</DaysInterval>",
      "      </ScheduleByDay>",
      "    </CalendarTrigger>",
      "  </Triggers>",
      "  <Principals>",
      "    <Principal id=\"Author\">",
      "      <LogonType>InteractiveToken</LogonType>",
      "      <RunLevel>LeastPrivilege</RunLevel>",
      "    </Principal>",
      "  </Principals>",
      "  <Settings>",
      "    <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>",
      "    <DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>",
      "    <StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>",
      "    <StartWhenAvailable>true</StartWhenAvailable>",
      "    <ExecutionTimeLimit>PT12H</ExecutionTimeLimit>",
      "    <Enabled>true</Enabled>",
      "  </Settings>",
      "  <Actions Context=\"Author\">",
      "    <Exec>",
      "      <Command>" + XmlText(job.command.at(0)) + "</Command>",
      "      <Arguments>" + XmlText(ArgumentsText(job)) + "</Arguments>",
      "    </Exec>",
      "  </Actions>",
      "</Task>",
  };
  std::string document;
  for (const std::string& line : lines) document += line + "\r\n";
  return document;
}

std::string Utf16Document(const std::string& utf8) {
  const std::u16string wide = QString::fromStdString(utf8).toStdU16String();
  // The byte order mark for little-endian, matching the low byte first below and the UTF-16 named
  // in the XML declaration. "é", 0x00E9, is written as E9 00.
  std::string bytes = "\xFF\xFE";
  for (const char16_t unit : wide) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

WindowsScheduler::WindowsScheduler(std::string schtasks, int outputCodePage,
                                   std::string definitionFolder, CommandRunner& runner)
    : schtasks_(std::move(schtasks)),
      outputCodePage_(outputCodePage),
      definitionFolder_(std::move(definitionFolder)),
      runner_(runner) {}

std::string WindowsScheduler::Register(const platform::DailyJob& job) {
  const std::string document = Utf16Document(JobDefinition(job));
  const std::string file =
      definitionFolder_ + common::kPathSeparator + "utilbd-backup-" + job.name + ".xml";
  {
    // The inner block closes the file before schtasks opens it.
    std::ofstream out(platform::os::Utf8Path(file), std::ios::binary | std::ios::trunc);
    out.write(document.data(), static_cast<std::streamsize>(document.size()));
    if (!out.flush()) throw platform::SystemError("Não foi possível gravar \"" + file + "\".");
  }
  // /F replaces a task of the same name without asking, so registering again updates the job.
  const CommandResult result = Schtasks({"/Create", "/TN", JobPath(job.name), "/XML", file, "/F"});
  std::error_code ignored;
  // Deleted before the exit code is looked at, so the file goes after a failure too; failing to
  // delete it does not spoil a registration that worked.
  std::filesystem::remove(platform::os::Utf8Path(file), ignored);
  if (result.exitCode != 0) throw platform::SystemError("schtasks /Create falhou: " + result.out);
  return "tarefa " + JobPath(job.name) + " do Agendador de Tarefas";
}

bool WindowsScheduler::Remove(const std::string& name) {
  // A failed query is taken as no such task, which makes removing an unknown name a plain false.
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
    // Field 8 is read below, so nine fields are needed; tasks outside the folder belong to others
    // and are passed over.
    if (fields.size() < 9 || !fields[1].starts_with(kFolder)) continue;
    entries.push_back({fields[1].substr(kFolder.size()), TimeOf(fields[2]), fields[8]});
  }
  return entries;
}

CommandResult WindowsScheduler::Schtasks(const std::vector<std::string>& arguments) {
  CommandResult result = runner_.Run(schtasks_, arguments);
  // Decoded here, once, so that names compared in List and texts put in error messages are already
  // in the program's encoding.
  result.out = common::CodePage::Numbered(outputCodePage_).Decode(result.out);
  return result;
}

}  // namespace platform::unattended
