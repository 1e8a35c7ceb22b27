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

const platform::DailyJob kJob{"VENDAS",
                              2,
                              30,
                              {"/opt/utilbd/utilbd-backup", "VENDAS", "/srv/cópias d'Ana",
                               "--manter", "7", "--registrar-saida"}};

TEST(SystemdEntries, TheServiceRunsTheCommandAndTheTimerFiresDaily) {
  EXPECT_EQ(platform::unattended::ServiceUnit(kJob),
            "[Unit]\n"
            "Description=utilbd-backup: backup diário da base VENDAS\n"
            "\n"
            "[Service]\n"
            "Type=oneshot\n"
            "ExecStart=\"/opt/utilbd/utilbd-backup\" \"VENDAS\" \"/srv/cópias d'Ana\" "
            "\"--manter\" \"7\" \"--registrar-saida\"\n");
  // Hour 2 and minute 30 must come out padded, as 02:30:00. Persistent=true makes systemd catch up
  // on a run missed while the machine was off.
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
  // systemd expands % specifiers and $ variables even inside double quotes, so both signs are
  // doubled. The input's backslash and quote each gain a backslash, which turns \" into \\\" and
  // keeps "; rm" inside the argument.
  EXPECT_EQ(platform::unattended::SystemdQuoted("/a b/%h/$HOME/${X}/\\\"; rm"),
            "\"/a b/%%h/$$HOME/$${X}/\\\\\\\"; rm\"");
  EXPECT_EQ(platform::unattended::UnitBaseName("VENDAS_1"), "utilbd-backup-VENDAS_1");
  // Bytes, not letters, are escaped: "ç" is c3 a7 in UTF-8 and becomes the eight characters
  // \xc3\xa7. Letters, digits and the underscore stay as they are.
  EXPECT_EQ(platform::unattended::UnitBaseName("Ação@x#$"),
            "utilbd-backup-A\\xc3\\xa7\\xc3\\xa3o\\x40x\\x23\\x24");
}

TEST(CronEntries, OneLineMarkedWithTheNameInSingleQuotes) {
  // Cron wants the minute before the hour, hence "30 2". An apostrophe cannot be escaped inside
  // single quotes, so it closes them, adds \' and opens them again. The shell takes the trailing #
  // part as a comment, which leaves it free to mark whose line this is.
  EXPECT_EQ(platform::unattended::CronLine(kJob),
            "30 2 * * * '/opt/utilbd/utilbd-backup' 'VENDAS' '/srv/cópias d'\\''Ana' '--manter' "
            "'7' '--registrar-saida' # utilbd-backup VENDAS");
  EXPECT_EQ(platform::unattended::CronQuoted("$(rm -rf ~);`x`"), "'$(rm -rf ~);`x`'");
  // Cron turns a bare % into a line break even within quotes, so such an argument is refused
  // instead of quoted.
  EXPECT_THROW(platform::unattended::CronQuoted("/srv/100%"), platform::SystemError);
  // The mark has to match the whole name: removing VENDAS must not take the VENDAS2 line, which
  // starts with the same letters.
  EXPECT_EQ(platform::unattended::WithoutJob("MAILTO=ana\n1 1 * * * x # utilbd-backup VENDAS\n"
                                             "2 2 * * * y # utilbd-backup VENDAS2\n",
                                             "VENDAS"),
            "MAILTO=ana\n2 2 * * * y # utilbd-backup VENDAS2\n");
}

// As the C runtime's parser (CommandLineToArgvW) reads them back: backslashes stay as they are
// unless a quote follows them.
TEST(WindowsSchedulerEntries, EachArgumentIsQuotedForTheRuntimesParser) {
  // In "C:\a b\" the last backslash is doubled, or it would escape the closing quote. The leading
  // pair of "\\servidor\c" has no quote after it and stays. In x\"y the one backslash becomes two
  // and the quote brings its own, three in all. An empty argument needs its pair of quotes to
  // exist at all.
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
  // The parser reads the first word, the program's name, by other rules, so a plain name fills
  // that place and the cases start at index 1.
  std::wstring line = L"utilbd-backup.exe";
  for (const auto& [argument, quoted] : cases) {
    line += L" " + QString::fromStdString(quoted).toStdWString();
  }
  int count = 0;
  wchar_t** read = ::CommandLineToArgvW(line.c_str(), &count);
  // Stops the test on a wrong count, since the loop below indexes cases by i - 1 and would
  // otherwise run past its end.
  ASSERT_EQ(count, static_cast<int>(std::size(cases)) + 1);
  for (int i = 1; i < count; ++i) {
    EXPECT_EQ(QString::fromWCharArray(read[i]).toStdString(), cases[i - 1].first);
  }
  ::LocalFree(read);
#endif
  EXPECT_THROW(platform::unattended::WindowsQuoted("C:\\%TEMP%"), platform::SystemError);
}

// Minute 5 shows whether the time is padded to 23:05, and the folder's &, < and > have to be
// escaped in XML.
const platform::DailyJob kWindowsJob{"VENDAS",
                                     23,
                                     5,
                                     {"C:\\Programas\\utilbd\\utilbd-backup.exe", "VENDAS",
                                      "C:\\Cópias & <Ana>", "--manter", "7", "--registrar-saida"}};

// schtasks as a stand-in: it keeps the definitions it is given and answers queries from them. A
// forgetful one keeps a task without its trigger and its action, as Wine's scheduler does.
class FakeSchtasks final : public platform::unattended::CommandRunner {
 public:
  // Tells requests apart by verb and by number of arguments: the task's name is at index 2 and,
  // for /Create, the file at index 4. A query with four arguments ending in /XML gets the
  // definition, one with three only an exit code, and anything else falls through to the full CSV
  // listing.
  CommandResult Run(const std::string& program, const std::vector<std::string>& arguments,
                    const std::string&) override {
    // Recorded before any answer, so failed requests are listed too. Arguments are joined by plain
    // spaces, without quoting.
    calls.push_back(program);
    for (const std::string& argument : arguments) calls.back() += " " + argument;
    const std::string& verb = arguments.at(0);
    if (verb == "/Create") {
      QFile file(QString::fromStdString(arguments.at(4)));
      // The file has to exist at the moment of the call, so a caller that deleted it earlier would
      // see its registration fail.
      if (!file.open(QIODevice::ReadOnly)) return {1, "ERRO: arquivo não encontrado"};
      // Assignment replaces a task of the same name, as /F asks. The bytes are stored unconverted,
      // which lets a test compare them with Utf16Document's result.
      jobs[arguments.at(2)] = forgetful ? platform::unattended::Utf16Document(
                                              "<?xml version=\"1.0\" encoding=\"UTF-16\"?>"
                                              "<Task version=\"1.2\"><Triggers/>"
                                              "<Actions Context=\"Author\"/></Task>")
                                        : file.readAll().toStdString();
      return {0, "ÊXITO"};
    }
    if (verb == "/Delete") return {jobs.erase(arguments.at(2)) > 0 ? 0 : 1, ""};
    if (arguments.size() == 4 && arguments.at(3) == "/XML") {
      const auto job = jobs.find(arguments.at(2));
      return job == jobs.end() ? CommandResult{1, "ERRO"} : CommandResult{0, job->second};
    }
    if (arguments.size() == 3) return {jobs.count(arguments.at(2)) > 0 ? 0 : 1, ""};
    // A task from another folder comes first; List must leave it out.
    std::string csv =
        "\"CAIXA01\",\"\\Microsoft\\Outra\",\"N/A\",\"Pronto\",\"\",\"\",\"\",\"\",\"x.exe\"\r\n";
    // Each row has the same time and command whatever the definition says, so the listing fits
    // kWindowsJob alone.
    for (const auto& [name, definition] : jobs) {
      // In the console's code page 850: "ó" is 0xA2.
      csv +=
          "\"CAIXA01\",\"" + name +
          "\",\"22/12/2026 23:05:00\",\"Pronto\",\"Interativo\",\"N/A\",\"267011\",\"ana\","
          "\"C:\\Programas\\utilbd\\utilbd-backup.exe \"\"VENDAS\"\" \"\"C:\\C\xA2pias\"\"\"\r\n";
    }
    return {0, csv};
  }

  // Changes only what /Create stores. The exit code stays 0, so the loss shows only when the task
  // is read back.
  bool forgetful = false;
  std::vector<std::string> calls;
  std::map<std::string, std::string> jobs;
};

// The path is compared as text within a recorded call, so the separator must be the very one the
// scheduler uses on each platform.
std::string DefinitionFile(const QTemporaryDir& folder) {
#ifdef _WIN32
  return folder.path().toStdString() + "\\utilbd-backup-VENDAS.xml";
#else
  return folder.path().toStdString() + "/utilbd-backup-VENDAS.xml";
#endif
}

// Qt's writer escapes every text; what the scheduler reads back is the job, exactly.
TEST(WindowsSchedulerEntries, TheDefinitionReadsBackAsTheJob) {
  const std::string definition = platform::unattended::JobDefinition(kWindowsJob);
  EXPECT_THAT(definition, testing::StartsWith("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
                                              "<Task version=\"1.2\" xmlns=\"http://schemas."
                                              "microsoft.com/windows/2004/02/mit/task\">\n"));
  // Two layers are visible here: the quotes around each argument come first, then XML escaping
  // turns them into &quot; and the folder's & into &amp;.
  EXPECT_THAT(definition, HasSubstr("<Arguments>&quot;VENDAS&quot; &quot;C:\\Cópias &amp; "
                                    "&lt;Ana&gt;&quot; &quot;--manter&quot; &quot;7&quot; "
                                    "&quot;--registrar-saida&quot;</Arguments>"));
  // Reading back undoes the XML layer only, so the arguments keep their command-line quotes.
  const auto kept = platform::unattended::ReadKeptJob(definition);
  EXPECT_TRUE(kept.readable);
  EXPECT_EQ(kept.time, "23:05");
  EXPECT_EQ(kept.command, "C:\\Programas\\utilbd\\utilbd-backup.exe");
  EXPECT_EQ(kept.arguments,
            "\"VENDAS\" \"C:\\Cópias & <Ana>\" \"--manter\" \"7\" \"--registrar-saida\"");
  // The length 4 is given because the expected bytes end in a zero: the byte order mark FF FE,
  // then "<" as 3C 00 in little-endian UTF-16.
  EXPECT_EQ(platform::unattended::Utf16Document(definition).substr(0, 4),
            std::string("\xFF\xFE<\0", 4));
}

TEST(WindowsSchedulerEntries, RegistersReadsBackAndRemoves) {
  QTemporaryDir folder;
  FakeSchtasks schtasks;
  platform::unattended::WindowsScheduler scheduler("C:\\Windows\\system32\\schtasks.exe", 850,
                                                   folder.path().toStdString(), schtasks);
  EXPECT_EQ(scheduler.Register(kWindowsJob),
            "tarefa \\utilbd-backup\\VENDAS do Agendador de Tarefas");
  // ElementsAre allows no other call: Register itself must follow /Create with the query that
  // reads the task back.
  EXPECT_THAT(
      schtasks.calls,
      ElementsAre("C:\\Windows\\system32\\schtasks.exe /Create /TN \\utilbd-backup\\VENDAS "
                  "/XML " +
                      DefinitionFile(folder) + " /F",
                  "C:\\Windows\\system32\\schtasks.exe /Query /TN \\utilbd-backup\\VENDAS /XML"));
  EXPECT_EQ(schtasks.jobs.at("\\utilbd-backup\\VENDAS"),
            platform::unattended::Utf16Document(platform::unattended::JobDefinition(kWindowsJob)));
  // The definition file is only a means of handing the job over and must be gone once Register
  // returns.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(DefinitionFile(folder))));

  const auto entries = scheduler.List();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "VENDAS");
  EXPECT_EQ(entries[0].time, "23:05");
  // The CSV's doubled quotes become single ones, and byte 0xA2 becomes "ó" through the code page
  // 850 given to the constructor.
  EXPECT_EQ(entries[0].command,
            "C:\\Programas\\utilbd\\utilbd-backup.exe \"VENDAS\" \"C:\\Cópias\"");

  EXPECT_TRUE(scheduler.Remove("VENDAS"));
  EXPECT_TRUE(schtasks.jobs.empty());
  EXPECT_FALSE(scheduler.Remove("VENDAS"));
  EXPECT_TRUE(scheduler.List().empty());
}

// A scheduler that keeps the task without its trigger and action (Wine's) is found out: the
// task goes again and the reason is given.
TEST(WindowsSchedulerEntries, ATaskKeptWithoutItsTriggerIsRemovedAndRefused) {
  QTemporaryDir folder;
  FakeSchtasks schtasks;
  schtasks.forgetful = true;
  platform::unattended::WindowsScheduler scheduler("schtasks.exe", 850, folder.path().toStdString(),
                                                   schtasks);
  try {
    scheduler.Register(kWindowsJob);
    FAIL() << "registered";
  } catch (const platform::SystemError& error) {
    EXPECT_THAT(error.what(), HasSubstr("não guardou a tarefa \\utilbd-backup\\VENDAS como pedido "
                                        "(falta o gatilho diário às 23:05); ela foi removida."));
  }
  // Both traces must go on the failing path as well: the task that /Create had stored and the
  // definition file.
  EXPECT_TRUE(schtasks.jobs.empty());
  EXPECT_FALSE(QFile::exists(QString::fromStdString(DefinitionFile(folder))));
}

// A name of 64 "Ç" would make a unit name of 526 bytes: long names are cut and hashed, and two
// that differ only at their ends stay two.
TEST(SchedulerNames, LongNamesAreCappedAndStayUnique) {
  std::string longName;
  for (int i = 0; i < 64; ++i) longName += "Ç";
  // "Ç" takes two bytes, so dropping two removes exactly the last letter.
  const std::string other = longName.substr(0, longName.size() - 2) + "A";
  for (const std::string& name : {longName, other}) {
    // 14 is the length of "utilbd-backup-", and the limit of 64 applies to what follows it.
    EXPECT_LE(platform::unattended::UnitBaseName(name).size(), 14u + 64u);
    EXPECT_LE(platform::unattended::TaskName(name).size(), 64u);
    const std::string unit = platform::unattended::UnitBaseName(name);
    EXPECT_THAT(unit, testing::StartsWith("utilbd-backup-\\xc3\\x87\\xc3\\x87"));
    // The last nine characters are a dash and eight hexadecimal digits.
    const std::string hash = unit.substr(unit.size() - 9);
    EXPECT_EQ(hash[0], '-') << unit;
    EXPECT_EQ(hash.find_first_not_of("0123456789abcdef", 1), std::string::npos) << unit;
    // 23 is the prefix's 14 plus the hash's 9. What lies between must be whole four-character
    // escapes such as \xc3, so the cut may not fall inside one.
    EXPECT_EQ(unit.substr(14, unit.size() - 23).size() % 4, 0u) << "a cut escape: " << unit;
  }
  // The differing ends are cut away, so the hash alone keeps these two names apart.
  EXPECT_NE(platform::unattended::UnitBaseName(longName),
            platform::unattended::UnitBaseName(other));
  EXPECT_NE(platform::unattended::TaskName(longName), platform::unattended::TaskName(other));
  EXPECT_EQ(platform::unattended::TaskName("VENDAS"), "VENDAS");
  // Exactly 64 plain characters still fit and get no hash.
  EXPECT_EQ(platform::unattended::UnitBaseName(std::string(64, 'V')),
            "utilbd-backup-" + std::string(64, 'V'));
}

}  // namespace
