// SPDX-License-Identifier: MIT
// What each scheduler is given: the exact units, crontab line and job definition, and that no
// argument can change the command they run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <map>

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>
#endif

#include "platform/unattended/command_runner.h"
#include "platform/unattended/cron_scheduler.h"
#include "platform/unattended/systemd_scheduler.h"
#include "platform/unattended/windows_scheduler.h"

namespace {

using platform::unattended::CommandResult;
using testing::ElementsAre;
using testing::HasSubstr;

// One job for both the systemd and the cron tests, so the two texts differ by their quoting rules
// and not by their input. Its folder holds a space, an accented letter and an apostrophe:
// systemd's double quotes take the apostrophe as it is, while the shell's single quotes have to be
// closed and reopened around it.
const platform::DailyJob kJob{"VENDAS",
                              2,
                              30,
                              {"/opt/utilbd/utilbd-backup", "VENDAS", "/srv/cópias d'Ana",
                               "--manter", "7", "--registrar-saida"}};

TEST(SystemdEntries, TheServiceRunsTheCommandAndTheTimerFiresDaily) {
  // The whole text is compared, so an added or reordered line fails as well. The last two literals
  // form one ExecStart line, since the first of them ends without a line break.
  EXPECT_EQ(platform::unattended::ServiceUnit(kJob),
            "[Unit]\n"
            "Description=utilbd-backup: backup diário da base VENDAS\n"
            "\n"
            "[Service]\n"
            "Type=oneshot\n"
            "ExecStart=\"/opt/utilbd/utilbd-backup\" \"VENDAS\" \"/srv/cópias d'Ana\" "
            "\"--manter\" \"7\" \"--registrar-saida\"\n");
  // Hour 2 and minute 30 are padded to 02:30 here. The unit has no Unit= line, so systemd starts
  // the service with the timer's own base name: both files must be named alike. Persistent=true
  // makes up for a run missed while the machine was off.
  EXPECT_EQ(platform::unattended::TimerUnit(kJob),
            "[Unit]\n"
            "Description=utilbd-backup: backup diário da base VENDAS às 02:30\n"
            "\n"
            "[Timer]\n"
            "OnCalendar=*-*-* 02:30:00\n"
            "Persistent=true\n"
            "\n"
            "[Install]\n"
            "WantedBy=timers.target\n");
}

TEST(SystemdEntries, NeitherSpecifiersNorVariablesNorQuotesLeaveTheirArgument) {
  // systemd expands % specifiers and $ variables even between double quotes, so both are doubled.
  // The two characters \" come out as four, \\\", while the space and the semicolon need no more
  // than the quotes around them.
  EXPECT_EQ(platform::unattended::SystemdQuoted("/a b/%h/$HOME/${X}/\\\"; rm"),
            "\"/a b/%%h/$$HOME/$${X}/\\\\\\\"; rm\"");
  EXPECT_EQ(platform::unattended::UnitBaseName("VENDAS_1"), "utilbd-backup-VENDAS_1");
  // Escaping goes by byte, not by letter: ç is C3 A7 in UTF-8 and becomes \xc3\xa7. The @ has to
  // go too, because in a unit name it marks an instance of a template.
  EXPECT_EQ(platform::unattended::UnitBaseName("Ação@x#$"),
            "utilbd-backup-A\\xc3\\xa7\\xc3\\xa3o\\x40x\\x23\\x24");
}

TEST(CronEntries, OneLineMarkedWithTheNameInSingleQuotes) {
  // Cron puts the minute first and needs no padding, hence "30 2". d'Ana becomes d'\''Ana: close
  // the quotes, an escaped apostrophe, open them again. The shell takes the # and what follows as
  // a comment, so the mark that finds the job again does not reach the program.
  EXPECT_EQ(platform::unattended::CronLine(kJob),
            "30 2 * * * '/opt/utilbd/utilbd-backup' 'VENDAS' '/srv/cópias d'\\''Ana' '--manter' "
            "'7' '--registrar-saida' # utilbd-backup VENDAS");
  EXPECT_EQ(platform::unattended::CronQuoted("$(rm -rf ~);`x`"), "'$(rm -rf ~);`x`'");
  // Cron turns a bare % into a line break before the shell sees the line, whatever the quotes, so
  // such an argument is refused and not quoted.
  EXPECT_THROW(platform::unattended::CronQuoted("/srv/100%"), platform::SystemError);
  // The name has to match as a whole: "# utilbd-backup VENDAS" is also how the mark of VENDAS2
  // begins, and that line must survive, as must MAILTO.
  EXPECT_EQ(platform::unattended::WithoutJob("MAILTO=ana\n1 1 * * * x # utilbd-backup VENDAS\n"
                                             "2 2 * * * y # utilbd-backup VENDAS2\n",
                                             "VENDAS"),
            "MAILTO=ana\n2 2 * * * y # utilbd-backup VENDAS2\n");
}

// As the C runtime's parser (CommandLineToArgvW) reads them back: backslashes stay as they are
// unless a quote follows them.
TEST(WindowsSchedulerEntries, EachArgumentIsQuotedForTheRuntimesParser) {
  const std::pair<std::string, std::string> cases[] = {
      {"VENDAS", "\"VENDAS\""},         {"C:\\cópias d'Ana", "\"C:\\cópias d'Ana\""},
      {"C:\\a b\\", "\"C:\\a b\\\\\""}, {"\\\\servidor\\c", "\"\\\\servidor\\c\""},
      {"x\\\"y", "\"x\\\\\\\"y\""},     {"", "\"\""},
      {"&|<>^", "\"&|<>^\""},
  };
  for (const auto& [argument, quoted] : cases) {
    EXPECT_EQ(platform::unattended::WindowsQuoted(argument), quoted) << argument;
  }
#ifdef _WIN32
  // The parser reads the first word by other rules, as the program's name, so a plain name takes
  // that place and the cases start at index 1.
  std::wstring line = L"utilbd-backup.exe";
  for (const auto& [argument, quoted] : cases) {
    line += L" " + QString::fromStdString(quoted).toStdWString();
  }
  int count = 0;
  wchar_t** read = ::CommandLineToArgvW(line.c_str(), &count);
  // An assertion that ends the test, because the loop below uses count to index cases and a larger
  // count would read past its end.
  ASSERT_EQ(count, static_cast<int>(std::size(cases)) + 1);
  for (int i = 1; i < count; ++i) {
    EXPECT_EQ(QString::fromWCharArray(read[i]).toStdString(), cases[i - 1].first);
  }
  ::LocalFree(read);
#endif
  EXPECT_THROW(platform::unattended::WindowsQuoted("C:\\%TEMP%"), platform::SystemError);
}

// Minute 5 shows the padding in 23:05, and the folder's &, < and > have to be escaped for XML on
// top of the quoting for the command line.
const platform::DailyJob kWindowsJob{"VENDAS",
                                     23,
                                     5,
                                     {"C:\\Programas\\utilbd\\utilbd-backup.exe", "VENDAS",
                                      "C:\\Cópias & <Ana>", "--manter", "7", "--registrar-saida"}};

// The text announces UTF-16 but is UTF-8 here; Utf16Document converts it before it is compared
// with the registered file. The program stands unquoted in Command, while the quotes around each
// argument appear as &quot;. With an interval of one day, the past date in StartBoundary leaves
// just its time to matter.
const char* const kDefinition =
    "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n"
    "<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\r\n"
    "  <RegistrationInfo>\r\n"
    "    <Description>utilbd-backup: backup diário da base VENDAS</Description>\r\n"
    "  </RegistrationInfo>\r\n"
    "  <Triggers>\r\n"
    "    <CalendarTrigger>\r\n"
    "      <StartBoundary>2000-01-01T23:05:00</StartBoundary>\r\n"
    "      <Enabled>true</Enabled>\r\n"
    "      <ScheduleByDay>\r\n"
    "        <DaysInterval>1</DaysInterval>\r\n"
    "      </ScheduleByDay>\r\n"
    "    </CalendarTrigger>\r\n"
    "  </Triggers>\r\n"
    "  <Principals>\r\n"
    "    <Principal id=\"Author\">\r\n"
    "      <LogonType>InteractiveToken</LogonType>\r\n"
    "      <RunLevel>LeastPrivilege</RunLevel>\r\n"
    "    </Principal>\r\n"
    "  </Principals>\r\n"
    "  <Settings>\r\n"
    "    <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>\r\n"
    "    <DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>\r\n"
    "    <StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>\r\n"
    "    <StartWhenAvailable>true</StartWhenAvailable>\r\n"
    "    <ExecutionTimeLimit>PT12H</ExecutionTimeLimit>\r\n"
    "    <Enabled>true</Enabled>\r\n"
    "  </Settings>\r\n"
    "  <Actions Context=\"Author\">\r\n"
    "    <Exec>\r\n"
    "      <Command>C:\\Programas\\utilbd\\utilbd-backup.exe</Command>\r\n"
    "      <Arguments>&quot;VENDAS&quot; &quot;C:\\Cópias &amp; &lt;Ana&gt;&quot; "
    "&quot;--manter&quot; &quot;7&quot; &quot;--registrar-saida&quot;</Arguments>\r\n"
    "    </Exec>\r\n"
    "  </Actions>\r\n"
    "</Task>\r\n";

// schtasks as a stand-in: it keeps the definitions it is given and answers queries from them.
class FakeSchtasks final : public platform::unattended::CommandRunner {
 public:
  // Arguments are read by position: the verb at 0, the task's name at 2, the definition's path at
  // 4. The file is read during the call, since the scheduler has deleted it by the time Register
  // returns.
  CommandResult Run(const std::string& program, const std::vector<std::string>& arguments,
                    const std::string&) override {
    // Recorded before anything can fail, so refused calls are in the list too.
    calls.push_back(program);
    for (const std::string& argument : arguments) calls.back() += " " + argument;
    const std::string& verb = arguments.at(0);
    if (verb == "/Create") {
      QFile file(QString::fromStdString(arguments.at(4)));
      if (!file.open(QIODevice::ReadOnly)) return {1, "ERRO: arquivo não encontrado"};
      jobs[arguments.at(2)] = file.readAll().toStdString();
      return {0, "ÊXITO"};
    }
    if (verb == "/Delete") return {jobs.erase(arguments.at(2)) > 0 ? 0 : 1, ""};
    // Three arguments are a query for one task, answered by the exit code alone; a longer or
    // shorter one gets the whole list.
    if (arguments.size() == 3) return {jobs.count(arguments.at(2)) > 0 ? 0 : 1, ""};
    // A task from another folder leads the list even when there are no jobs, so List has to filter
    // by folder to return one entry, or none.
    std::string csv =
        "\"CAIXA01\",\"\\Microsoft\\Outra\",\"N/A\",\"Pronto\",\"\",\"\",\"\",\"\",\"x.exe\"\r\n";
    // Only the name comes from the stored job. The time and the command are fixed text that suits
    // kWindowsJob, so a job at another hour would still be listed at 23:05.
    for (const auto& [name, definition] : jobs) {
      // In the console's code page 850: "ó" is 0xA2.
      csv += "\"CAIXA01\",\"" + name +
             "\",\"22/12/2026 23:05:00\",\"Pronto\",\"Interativo\",\"N/A\",\"267011\",\"ana\","
             "\"C:\\Programas\\utilbd\\utilbd-backup.exe \"\"C:\\C\xA2pias\"\"\"\r\n";
    }
    return {0, csv};
  }

  std::vector<std::string> calls;
  std::map<std::string, std::string> jobs;
};

TEST(WindowsSchedulerEntries, RegistersTheExactDefinitionAndRemovesIt) {
  EXPECT_EQ(platform::unattended::JobDefinition(kWindowsJob), kDefinition);
  QTemporaryDir folder;
  FakeSchtasks schtasks;
  platform::unattended::WindowsScheduler scheduler("C:\\Windows\\system32\\schtasks.exe", 850,
                                                   folder.path().toStdString(), schtasks);
  EXPECT_EQ(scheduler.Register(kWindowsJob),
            "tarefa \\utilbd-backup\\VENDAS do Agendador de Tarefas");
  const std::string definitionFile = folder.path().toStdString() +
#ifdef _WIN32
                                     "\\"
#else
                                     "/"
#endif
                                     + "utilbd-backup-VENDAS.xml";
  // Checked before List and Remove, which would add calls of their own.
  EXPECT_THAT(schtasks.calls,
              ElementsAre("C:\\Windows\\system32\\schtasks.exe /Create /TN \\utilbd-backup\\VENDAS "
                          "/XML " +
                          definitionFile + " /F"));
  EXPECT_EQ(schtasks.jobs.at("\\utilbd-backup\\VENDAS"),
            platform::unattended::Utf16Document(kDefinition));
  // The byte order mark FF FE, then "<" as 3C 00, low byte first. The length is given because the
  // zero byte would otherwise end the literal early.
  EXPECT_EQ(schtasks.jobs.at("\\utilbd-backup\\VENDAS").substr(0, 4),
            std::string("\xFF\xFE<\0", 4));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(definitionFile)));

  // List undoes the console's format: the folder goes from the name, the date and seconds from the
  // time, 0xA2 becomes ó through code page 850, and the doubled CSV quotes become single ones.
  const auto entries = scheduler.List();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "VENDAS");
  EXPECT_EQ(entries[0].time, "23:05");
  EXPECT_EQ(entries[0].command, "C:\\Programas\\utilbd\\utilbd-backup.exe \"C:\\Cópias\"");

  EXPECT_TRUE(scheduler.Remove("VENDAS"));
  EXPECT_TRUE(schtasks.jobs.empty());
  // Removing a job that is not there is an answer, false, and not an exception.
  EXPECT_FALSE(scheduler.Remove("VENDAS"));
  EXPECT_TRUE(scheduler.List().empty());
}

}  // namespace
