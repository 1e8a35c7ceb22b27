// SPDX-License-Identifier: MIT
#include "platform/unattended/systemd_scheduler.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/os/utf8_path.h"

namespace platform::unattended {
namespace {

using platform::os::Utf8Path;
using platform::os::Utf8String;

// Keeps each daily job as two files in the user's unit folder, a .service with the command and a
// .timer with the hour, and drives systemd through systemctl --user. The files are the only
// record: the job's name is escaped into the file name, and List gets name, time and command back
// by reading the folder. The writing and reading sides therefore depend on each other's format.
// Files must be in place before systemd reloads, and a timer is disabled before its files go.
constexpr std::string_view kPrefix = "utilbd-backup-";

bool KeptInUnitName(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Takes lower-case digits only, the form UnitBaseName writes; -1 marks anything else, so "\x2D"
// would stay as it is.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The inverse of UnitBaseName's escaping, for the part after the prefix.
std::string Unescaped(std::string_view text) {
  std::string name;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Needs a whole "\xHH" inside the text: with i at the backslash, i + 3 is the last digit.
    // "a\x2db" gives "a-b"; an incomplete sequence is copied as plain characters.
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
        HexValue(text[i + 2]) >= 0 && HexValue(text[i + 3]) >= 0) {
      name += static_cast<char>(HexValue(text[i + 2]) * 16 + HexValue(text[i + 3]));
      i += 3;
    } else {
      name += text[i];
    }
  }
  return name;
}

std::string Description(const platform::DailyJob& job) {
  return "Description=utilbd-backup: backup diário da base " + job.name;
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream file(Utf8Path(path), std::ios::binary | std::ios::trunc);
  file << text;
  file.flush();
  if (!file) throw platform::SystemError("Não foi possível gravar \"" + path + "\".");
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(Utf8Path(path), std::ios::binary);
  std::ostringstream text;
  // A file that cannot be opened gives an empty text, not an error, so List still shows a timer
  // whose service file is missing, with an empty command.
  text << file.rdbuf();
  return text.str();
}

// The value of the first "key=" line.
std::string ValueOf(const std::string& unit, const std::string& key) {
  std::istringstream lines(unit);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(key + "=")) return line.substr(key.size() + 1);
  }
  return {};
}

void RemoveFile(const std::string& path) {
  std::error_code error;
  std::filesystem::remove(Utf8Path(path), error);
  // A file that does not exist is no error for remove, so the clean-up after a failed registration
  // can call this for either file.
  if (error) {
    throw platform::SystemError("Não foi possível apagar \"" + path + "\": " + error.message());
  }
}

}  // namespace

std::string UnitBaseName(const std::string& name) {
  std::string unit(kPrefix);
  for (const char c : name) {
    // Through unsigned char, a byte above 0x7F prints as two digits; a negative char would be
    // widened and print as eight. A name in UTF-8 is escaped byte by byte: "é" becomes "\xc3\xa9".
    const auto byte = static_cast<unsigned char>(c);
    if (KeptInUnitName(byte)) {
      unit += c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      unit += escaped;
    }
  }
  return unit;
}

std::string SystemdQuoted(const std::string& argument) {
  std::string quoted = "\"";
  for (const char c : argument) {
    // The two tests exclude each other, so a character gains at most one companion: a"b becomes
    // "a\"b", and 5% becomes "5%%".
    if (c == '\\' || c == '"') quoted += '\\';
    if (c == '%' || c == '$') quoted += c;
    quoted += c;
  }
  return quoted + "\"";
}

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

// List reads back the five characters after "*-*-* " as the time, so a change to the OnCalendar
// line must be made there too.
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
    // systemd has to read the new files before it can enable the timer; --now also starts it,
    // without waiting for the next login.
    Systemctl({"daemon-reload"});
    Systemctl({"enable", "--now", timer});
  } catch (const platform::SystemError&) {
    // List goes by the .timer files, so leaving them would show a job that was never enabled.
    RemoveFile(PathOf(job.name, ".service"));
    RemoveFile(PathOf(job.name, ".timer"));
    // Run directly, not through Systemctl, whose exception would replace the one being rethrown.
    runner_.Run("systemctl", {"--user", "daemon-reload"});
    throw;
  }
  return "timer do systemd " + PathOf(job.name, ".timer");
}

bool SystemdScheduler::Remove(const std::string& name) {
  // The .timer file decides whether the job exists here; without it systemctl is not called at
  // all.
  if (!std::filesystem::exists(Utf8Path(PathOf(name, ".timer")))) return false;
  // Disabled while the unit file still exists. If systemctl fails, the exception leaves both files
  // in place and the removal can be tried again.
  Systemctl({"disable", "--now", UnitBaseName(name) + ".timer"});
  RemoveFile(PathOf(name, ".timer"));
  RemoveFile(PathOf(name, ".service"));
  Systemctl({"daemon-reload"});
  return true;
}

std::vector<platform::ScheduledEntry> SystemdScheduler::List() {
  std::vector<platform::ScheduledEntry> entries;
  std::error_code error;
  // With the error_code, a folder that does not exist yet gives an empty range and so an empty
  // list.
  for (const auto& entry : std::filesystem::directory_iterator(Utf8Path(unitFolder_), error)) {
    const std::string file = Utf8String(entry.path().filename());
    if (!file.starts_with(kPrefix) || !file.ends_with(".timer")) continue;
    const std::string base = file.substr(0, file.size() - std::string_view(".timer").size());
    const std::string name = Unescaped(std::string_view(base).substr(kPrefix.size()));
    const std::string calendar = ValueOf(ReadFile(Utf8String(entry.path())), "OnCalendar");
    const std::string service = ReadFile(unitFolder_ + "/" + base + ".service");
    const std::string_view every = "*-*-* ";
    // "*-*-* 02:30:00" gives "02:30", the five characters from position 6. A calendar in another
    // form, as after a change by hand, shows "?".
    const std::string time = calendar.starts_with(every) ? calendar.substr(every.size(), 5) : "?";
    entries.push_back({name, time, ValueOf(service, "ExecStart")});
  }
  // Directory order is unspecified; sorting makes the list the same from one call to the next.
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.name < b.name; });
  return entries;
}

void SystemdScheduler::Systemctl(const std::vector<std::string>& arguments) {
  std::vector<std::string> all{"--user"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  const CommandResult result = runner_.Run("systemctl", all);
  // Any code but zero throws, with the full command and its output in the message.
  if (result.exitCode != 0) {
    std::string shown = "systemctl";
    for (const std::string& argument : all) shown += " " + argument;
    throw platform::SystemError(shown + " falhou: " + result.out);
  }
}

std::string SystemdScheduler::PathOf(const std::string& name, const char* suffix) const {
  return unitFolder_ + "/" + UnitBaseName(name) + suffix;
}

std::string UserUnitFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored, as the XDG rules ask, and HOME is used instead.
  if (config != nullptr && config[0] == '/') return std::string(config) + "/systemd/user";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') {
    throw platform::SystemError("Não foi possível saber a pasta pessoal do usuário (HOME).");
  }
  return std::string(home) + "/.config/systemd/user";
}

}  // namespace platform::unattended
