// SPDX-License-Identifier: MIT
#include "platform/unattended/systemd_scheduler.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "common/text.h"
#include "platform/os/utf8_path.h"
#include "platform/unattended/job_name.h"

namespace platform::unattended {
namespace {

using platform::os::Utf8Path;
using platform::os::Utf8String;

// Keeps daily jobs as pairs of systemd user units, a timer and a service, that share one base name
// made from the job's name. Register writes both files, has systemd load and start the timer, then
// compares what systemd reports with the job and undoes the work when a step fails. Remove and
// List go by the files in the unit folder: Remove looks for the timer file, and List takes the
// job's full name from the service's Description line. A change to UnitBaseName would leave Remove
// unable to find the units already written.
constexpr std::string_view kPrefix = "utilbd-backup-";

bool KeptInUnitName(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The longest escaped name a unit's name carries whole.
constexpr std::size_t kMostNameInUnit = 64;

std::string Description(const platform::DailyJob& job) {
  return "Description=" + std::string(platform::kJobDescription) + job.name;
}

// The job's command as systemctl show gives it back: its words joined by blanks.
std::string ArgvText(const platform::DailyJob& job) {
  std::string text;
  for (const std::string& argument : job.command) text += (text.empty() ? "" : " ") + argument;
  return text;
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream file(Utf8Path(path), std::ios::binary | std::ios::trunc);
  file << text;
  file.flush();
  if (!file) throw platform::SystemError("Não foi possível gravar \"" + path + "\".");
}

// A file that can't be opened reads as empty text, so ValueOf then finds no key in it and returns
// an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream file(Utf8Path(path), std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The value of the first "key=" line.
std::string ValueOf(const std::string& unit, const std::string& key) {
  std::istringstream lines(unit);
  for (std::string line; std::getline(lines, line);) {
    // The "=" is part of the match, so a longer key that merely begins with this one is not taken
    // for it.
    if (line.starts_with(key + "=")) return line.substr(key.size() + 1);
  }
  return {};
}

void RemoveFile(const std::string& path) {
  // A file that is already gone sets no error here, so only a real failure to delete raises.
  std::error_code error;
  std::filesystem::remove(Utf8Path(path), error);
  if (error) {
    throw platform::SystemError("Não foi possível apagar \"" + path + "\": " + error.message());
  }
}

}  // namespace

std::string UnitBaseName(const std::string& name) {
  std::string escapedName;
  for (const char c : name) {
    // Taken as unsigned so that a byte of 0x80 or more prints as two hex digits and is not
    // sign-extended; four characters and the terminator then fit the buffer.
    const auto byte = static_cast<unsigned char>(c);
    if (KeptInUnitName(byte)) {
      escapedName += c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      escapedName += escaped;
    }
  }
  // The cap is applied after escaping, so it counts escaped characters: 17 blanks become 68
  // characters and are already over the 64.
  return std::string(kPrefix) + CappedName(escapedName, kMostNameInUnit);
}

// Puts one more character before each special one: 50%" comes out as "50%%\"" with its outer
// quotes.
std::string SystemdQuoted(const std::string& argument) {
  std::string quoted = "\"";
  for (const char c : argument) {
    if (c == '\\' || c == '"') quoted += '\\';
    if (c == '%' || c == '$') quoted += c;
    quoted += c;
  }
  return quoted + "\"";
}

// There is no [Install] section because the timer starts the service; only the timer is ever
// enabled.
std::string ServiceUnit(const platform::DailyJob& job) {
  std::string command;
  for (const std::string& argument : job.command) {
    command += (command.empty() ? "" : " ") + SystemdQuoted(argument);
  }
  return "[Unit]\n" + Description(job) +
         "\n\n"
         "[Service]\n"
         "Type=oneshot\n"
         "ExecStart=" +
         command + "\n";
}

// No Unit= line is written, so systemd starts the service with the timer's own base name. That is
// why both files must be named through UnitBaseName.
std::string TimerUnit(const platform::DailyJob& job) {
  return "[Unit]\n" + Description(job) + " às " + platform::TimeText(job) +
         "\n\n"
         "[Timer]\n"
         "OnCalendar=*-*-* " +
         platform::TimeText(job) +
         ":00\n"
         // A run missed while the computer was off happens when it is back.
         "Persistent=true\n"
         "\n"
         "[Install]\n"
         "WantedBy=timers.target\n";
}

// The runner is held by reference and must outlive the scheduler.
SystemdScheduler::SystemdScheduler(std::string unitFolder, CommandRunner& runner)
    : unitFolder_(std::move(unitFolder)), runner_(runner) {}

std::string SystemdScheduler::Register(const platform::DailyJob& job) {
  std::error_code error;
  std::filesystem::create_directories(Utf8Path(unitFolder_), error);
  if (error) {
    throw platform::SystemError("Não foi possível criar a pasta \"" + unitFolder_ +
                                "\": " + error.message());
  }
  const std::string timer = UnitBaseName(job.name) + ".timer";
  WriteFile(PathOf(job.name, ".service"), ServiceUnit(job));
  WriteFile(PathOf(job.name, ".timer"), TimerUnit(job));
  try {
    // systemd has to read the new files before it can enable the timer, and CheckKept can only ask
    // about units that are loaded.
    Systemctl({"daemon-reload"});
    Systemctl({"enable", "--now", timer});
    CheckKept(job);
  } catch (const platform::SystemError&) {
    // Calls the runner directly, not Systemctl, because a non-zero exit here must not raise and
    // replace the error being handled. The timer is disabled while its file still exists, then the
    // files go, then systemd is told to forget them.
    runner_.Run("systemctl", {"--user", "disable", "--now", timer});
    RemoveFile(PathOf(job.name, ".service"));
    RemoveFile(PathOf(job.name, ".timer"));
    runner_.Run("systemctl", {"--user", "daemon-reload"});
    throw;
  }
  return "timer do systemd " + PathOf(job.name, ".timer");
}

bool SystemdScheduler::Remove(const std::string& name) {
  if (!std::filesystem::exists(Utf8Path(PathOf(name, ".timer")))) return false;
  // Disabling comes first because systemctl reads the [Install] section of the timer file to know
  // what to undo. If it fails, the error leaves both files in place and Remove can be called
  // again.
  Systemctl({"disable", "--now", UnitBaseName(name) + ".timer"});
  RemoveFile(PathOf(name, ".timer"));
  RemoveFile(PathOf(name, ".service"));
  Systemctl({"daemon-reload"});
  return true;
}

std::vector<platform::ScheduledEntry> SystemdScheduler::List() {
  std::vector<platform::ScheduledEntry> entries;
  std::error_code error;
  // With the error code given, a folder that does not exist yields no entries instead of an
  // exception, so the list is empty.
  for (const auto& entry : std::filesystem::directory_iterator(Utf8Path(unitFolder_), error)) {
    const std::string file = Utf8String(entry.path().filename());
    if (!file.starts_with(kPrefix) || !file.ends_with(".timer")) continue;
    const std::string base = file.substr(0, file.size() - std::string_view(".timer").size());
    const std::string calendar = ValueOf(ReadFile(Utf8String(entry.path())), "OnCalendar");
    const std::string service = ReadFile(unitFolder_ + "/" + base + ".service");
    // The name whole, even where the unit's name carries it cut and hashed.
    const std::string described = ValueOf(service, "Description");
    if (!described.starts_with(platform::kJobDescription)) continue;
    const std::string name = described.substr(platform::kJobDescription.size());
    const std::string_view every = "*-*-* ";
    // "*-*-* 02:30:00" gives "02:30": six characters skipped, five taken. A calendar of another
    // form is shown as "?".
    const std::string time = calendar.starts_with(every) ? calendar.substr(every.size(), 5) : "?";
    entries.push_back({name, time, ValueOf(service, "ExecStart")});
  }
  // Directory iteration has no fixed order, so the entries are sorted to give a stable list.
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.name < b.name; });
  return entries;
}

// What the user's systemd loaded: the timer active on the job's time, the service on its command.
void SystemdScheduler::CheckKept(const platform::DailyJob& job) {
  const std::string base = UnitBaseName(job.name);
  const std::string timer =
      Systemctl({"show", base + ".timer", "-p", "TimersCalendar", "-p", "ActiveState"});
  const std::string service = Systemctl({"show", base + ".service", "-p", "ExecStart"});
  // The closing " ;" is how systemctl ends a value. With it in the search text, here and for the
  // command below, a longer value that only begins with the expected one does not match.
  const std::string calendar = "OnCalendar=*-*-* " + platform::TimeText(job) + ":00 ;";
  const bool timeKept = timer.find(calendar) != std::string::npos &&
                        timer.find("ActiveState=active") != std::string::npos;
  const bool commandKept = service.find("argv[]=" + ArgvText(job) + " ;") != std::string::npos;
  if (timeKept && commandKept) return;
  throw platform::SystemError(
      std::string("O systemd do usuário não guardou o agendamento como pedido (") +
      (timeKept ? "o comando" : "a hora") + " não confere): " + common::Trim(timer) + " " +
      common::Trim(service));
}

std::string SystemdScheduler::Systemctl(const std::vector<std::string>& arguments) {
  std::vector<std::string> all{"--user"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  const CommandResult result = runner_.Run("systemctl", all);
  if (result.exitCode != 0) {
    std::string shown = "systemctl";
    for (const std::string& argument : all) shown += " " + argument;
    throw platform::SystemError(shown + " falhou: " + result.out);
  }
  return result.out;
}

std::string SystemdScheduler::PathOf(const std::string& name, const char* suffix) const {
  return unitFolder_ + "/" + UnitBaseName(name) + suffix;
}

std::string UserUnitFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // Only an absolute path is taken, as the XDG rules ask; an empty or relative value falls through
  // to HOME.
  if (config != nullptr && config[0] == '/') return std::string(config) + "/systemd/user";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') {
    throw platform::SystemError("Não foi possível saber a pasta pessoal do usuário (HOME).");
  }
  return std::string(home) + "/.config/systemd/user";
}

}  // namespace platform::unattended
