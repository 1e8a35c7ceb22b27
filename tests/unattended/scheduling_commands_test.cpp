// SPDX-License-Identifier: MIT
// utilbd-backup --agendar, --agendados and --desagendar in a throwaway home, with systemctl and
// crontab played by scripts on a PATH of their own that record what they are asked.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "backup_test_files.h"
#include "process_run.h"
#include "temporary_instance.h"

namespace {

using test::Lines;
using test::Read;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// Runs the real program as a separate process and checks its exit code, its messages and the files
// it leaves. WriteScript puts executable shell scripts into the one folder on the PATH that Backup
// passes, replacing a script of the same name, so a test chooses or changes the scheduler by the
// scripts it writes or removes. With a systemctl that answers, the job becomes a user timer;
// without one, it becomes a crontab line. The scripts share files with the tests: a log of calls,
// which Calls reads, and the table kept in crontab_.
void WriteScript(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path) << text;
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// GoogleTest builds a new fixture for each test, so no units, table or log carry over. Each test
// starts with a working crontab and no systemctl.
class SchedulingCommandsTest : public testing::Test {
 protected:
  SchedulingCommandsTest() {
    std::filesystem::create_directories(stubs_);
    std::filesystem::create_directories(copias_);
    // With -l it prints the table, or fails as cron does for a user without one; with - it
    // replaces the table from standard input. exec ends the script with cat's own status, so exit
    // 2 is reached only by other arguments. cat is called by its full path because PATH holds
    // nothing but the scripts.
    WriteScript(stubs_ / "crontab",
                "#!/bin/sh\n"
                "echo \"crontab $*\" >> \"$STUB_LOG\"\n"
                "case \"$1\" in\n"
                "  -l) [ -f \"$CRONTAB_FILE\" ] && exec /bin/cat \"$CRONTAB_FILE\"\n"
                "      echo \"no crontab for ana\" >&2; exit 1 ;;\n"
                "  -) exec /bin/cat > \"$CRONTAB_FILE\" ;;\n"
                "esac\n"
                "exit 2\n");
  }

  // systemctl as a user session that answers and does what it is told: show gives back the
  // timer's calendar and the service's words as systemd does. A forgetful one loads the timer
  // without its calendar, and never starts it.
  void WithUserSession(bool forgetful = false) {
    // sed takes the calendar out of the unit file the program wrote, so show reports what is
    // really on disk.
    const std::string timer =
        forgetful
            ? "  echo 'TimersCalendar='; echo 'ActiveState=inactive' ;;\n"
            : "  echo \"TimersCalendar={ OnCalendar=$(/bin/sed -n 's/^OnCalendar=//p' \"$unit\") ; "
              "next_elapse=n/a }\"; echo 'ActiveState=active' ;;\n";
    // The arguments arrive as --user, the verb and the unit, so $2 is the verb and $3 the file.
    // All verbs but show are logged and succeed without doing anything. For a service, eval splits
    // the ExecStart line at its double quotes and show prints the words without them, so d'Ana
    // keeps its apostrophe.
    WriteScript(stubs_ / "systemctl",
                "#!/bin/sh\n"
                "echo \"systemctl $*\" >> \"$STUB_LOG\"\n"
                "[ \"$2\" = show ] || exit 0\n"
                "unit=\"$XDG_CONFIG_HOME/systemd/user/$3\"\n"
                "case \"$3\" in\n"
                "*.timer)\n" +
                    timer +
                    "*.service) eval \"set -- $(/bin/sed -n 's/^ExecStart=//p' \"$unit\")\"\n"
                    "  echo \"ExecStart={ path=$1 ; argv[]=$* ; ignore_errors=no }\" ;;\n"
                    "esac\n");
  }

  // crontab keeping every line but this program's, as a table that drops what it cannot read.
  void WithForgetfulCrontab() {
    // exit 0 hides the loss, and also grep's status of 1 when no line is left, so the program
    // learns of it only by reading the table again. This version writes nothing to the log.
    WriteScript(stubs_ / "crontab",
                "#!/bin/sh\n"
                "case \"$1\" in\n"
                "  -l) [ -f \"$CRONTAB_FILE\" ] && exec /bin/cat \"$CRONTAB_FILE\"\n"
                "      echo \"no crontab for ana\" >&2; exit 1 ;;\n"
                "  -) /bin/grep -v ' # utilbd-backup ' > \"$CRONTAB_FILE\"; exit 0 ;;\n"
                "esac\n"
                "exit 2\n");
  }

  // State passes from one run to the next only through files, all under folder_.
  test::ProcessResult Backup(const std::vector<std::string>& arguments) {
    return test::RunProcess(UTILBD_BACKUP_PATH, arguments,
                            {{"HOME", home_.string()},
                             {"XDG_CONFIG_HOME", (home_ / ".config").string()},
                             {"XDG_DATA_HOME", (home_ / ".local/share").string()},
                             {"PATH", stubs_.string()},
                             {"STUB_LOG", (folder_.Path() / "calls").string()},
                             {"CRONTAB_FILE", crontab_.string()}});
  }

  // The log grows over all the runs of a test and is never emptied between them. Before the first
  // call there is no file, and the result is empty.
  std::vector<std::string> Calls() { return Lines(Read(folder_.Path() / "calls")); }
  std::filesystem::path Unit(const char* suffix) const {
    return home_ / ".config/systemd/user" / (std::string("utilbd-backup-VENDAS") + suffix);
  }

  // Must stay first: members are initialised in the order declared, and the paths below are built
  // from it.
  test::TemporaryFolder folder_;
  std::filesystem::path home_ = folder_.Path() / "ana";
  std::filesystem::path stubs_ = folder_.Path() / "bin";
  // The space, the accent and the apostrophe put each scheduler's quoting to work in the tests
  // that use this folder.
  std::filesystem::path copias_ = home_ / "cópias d'Ana";
  // Not created here, so its absence shows that no table was ever written.
  std::filesystem::path crontab_ = folder_.Path() / "crontab.txt";
  // Canonical because the scheduled command is compared with it as text, and a link or a relative
  // path would not match.
  const std::string program_ = std::filesystem::canonical(UTILBD_BACKUP_PATH).string();
};

TEST_F(SchedulingCommandsTest, ASessionGetsAUserTimerThatRemovingTakesAway) {
  WithUserSession();
  const auto scheduled =
      Backup({"--agendar", "02:30", "VENDAS", copias_.string(), "--manter", "7"});
  ASSERT_EQ(scheduled.exitCode, 0) << scheduled.err;
  EXPECT_THAT(scheduled.out, HasSubstr("agendado para todo dia às 02:30 (timer do systemd " +
                                       Unit(".timer").string() + ")"));
  // The same text is expected in the service file and, further down, in the listing.
  const std::string command = "\"" + program_ + "\" \"VENDAS\" \"" + copias_.string() +
                              "\" \"--manter\" \"7\" \"--registrar-saida\"";
  EXPECT_EQ(Read(Unit(".service")),
            "[Unit]\nDescription=utilbd-backup: backup diário da base VENDAS\n\n[Service]\n"
            "Type=oneshot\nExecStart=" +
                command + "\n");
  EXPECT_THAT(Read(Unit(".timer")), HasSubstr("\n[Timer]\nOnCalendar=*-*-* 02:30:00\n"));
  std::vector<std::string> systemctl;
  // The crontab script writes to the same log, so its calls are left out.
  for (const std::string& call : Calls()) {
    if (call.starts_with("systemctl")) systemctl.push_back(call);
  }
  // The order matters: the session is probed first, daemon-reload lets systemd see the new files
  // before enable, and the two show calls then check what was kept.
  EXPECT_THAT(systemctl,
              ElementsAre("systemctl --user show-environment", "systemctl --user daemon-reload",
                          "systemctl --user enable --now utilbd-backup-VENDAS.timer",
                          "systemctl --user show utilbd-backup-VENDAS.timer -p TimersCalendar -p "
                          "ActiveState",
                          "systemctl --user show utilbd-backup-VENDAS.service -p ExecStart"));
  EXPECT_FALSE(std::filesystem::exists(crontab_));

  const auto listed = Backup({"--agendados"});
  EXPECT_EQ(listed.out, "VENDAS às 02:30: nenhuma execução registrada\n    " + command + "\n");
  // The last run the log tells of, whatever came of it.
  std::filesystem::create_directories(home_ / ".local/share/utilbd");
  // Only the fourth line counts. The first is older, the second is another base's, the third is an
  // indented detail that merely mentions VENDAS, and the last, though the newest, is a warning and
  // not a run.
  std::ofstream(home_ / ".local/share/utilbd/utilbd-backup.log")
      << "2026-12-20 02:30:00 | VENDAS | /c/a.bak | 9 bytes | 1,0 s | OK\n"
         "2026-12-21 02:30:00 | ESTOQUE | /c/b.bak | - | 1,0 s | FALHOU: x\n"
         "    Backup da base VENDAS em /c/c.bak\n"
         "2026-12-21 02:30:00 | VENDAS | /c/c.bak | - | - | não terminou\n"
         "2026-12-22 02:30:00 | VENDAS | /c/x.bak | - | - | AVISO: a data no nome é posterior\n";
  EXPECT_EQ(
      Backup({"--agendados"}).out,
      "VENDAS às 02:30: última execução 2026-12-21 02:30:00, não terminou\n    " + command + "\n");

  const auto removed = Backup({"--desagendar", "VENDAS"});
  ASSERT_EQ(removed.exitCode, 0) << removed.err;
  EXPECT_FALSE(std::filesystem::exists(Unit(".service")));
  EXPECT_FALSE(std::filesystem::exists(Unit(".timer")));
  // Contains, not ElementsAre, as the log still holds the calls of the earlier runs.
  EXPECT_THAT(Calls(),
              testing::Contains("systemctl --user disable --now utilbd-backup-VENDAS.timer"));
  EXPECT_EQ(Backup({"--agendados"}).out, "Nenhum backup agendado.\n");
  // Removing a job that is no longer there is an error, not a silent success.
  EXPECT_EQ(Backup({"--desagendar", "VENDAS"}).exitCode, 1);
}

// No systemctl at all: a crontab line, beside the user's own lines, which stay.
TEST_F(SchedulingCommandsTest, WithoutASessionACrontabLineThatRemovingTakesAway) {
  std::ofstream(crontab_) << "MAILTO=ana\n0 12 * * * /usr/bin/true\n";
  // An hour of one digit is accepted: 2:05 becomes "5 2" in the table.
  const auto scheduled = Backup({"--agendar", "2:05", "VENDAS", copias_.string()});
  ASSERT_EQ(scheduled.exitCode, 0) << scheduled.err;
  const std::string line = "5 2 * * * '" + program_ + "' 'VENDAS' '" + home_.string() +
                           "/cópias d'\\''Ana' '--registrar-saida' # utilbd-backup VENDAS";
  EXPECT_EQ(Read(crontab_), "MAILTO=ana\n0 12 * * * /usr/bin/true\n" + line + "\n");

  // Again at another time: one line, the new one.
  ASSERT_EQ(Backup({"--agendar", "03:00", "VENDAS", copias_.string()}).exitCode, 0);
  // Scheduling the same base again replaces its line, so three lines remain and not four.
  EXPECT_THAT(Lines(Read(crontab_)), ElementsAre("MAILTO=ana", "0 12 * * * /usr/bin/true",
                                                 testing::StartsWith("0 3 * * * '")));
  // The listing turns "0 3" back into 03:00 and shows the command in cron's single quotes.
  EXPECT_THAT(
      Backup({"--agendados"}).out,
      testing::StartsWith("VENDAS às 03:00: nenhuma execução registrada\n    '" + program_));

  ASSERT_EQ(Backup({"--desagendar", "VENDAS"}).exitCode, 0);
  // The table must be, byte for byte, what it was before the first run.
  EXPECT_EQ(Read(crontab_), "MAILTO=ana\n0 12 * * * /usr/bin/true\n");
  EXPECT_THAT(Backup({"--desagendar", "VENDAS"}).err,
              HasSubstr("não há backup agendado da base VENDAS"));
}

// A job scheduled without a session moves to a timer once there is one, and stays in the crontab
// while the timer cannot be enabled.
TEST_F(SchedulingCommandsTest, ACrontabLineGivesWayOnlyToATimerThatIsEnabled) {
  std::ofstream(crontab_) << "MAILTO=ana\n";
  ASSERT_EQ(Backup({"--agendar", "02:30", "VENDAS", copias_.string()}).exitCode, 0);
  const std::string table = Read(crontab_);
  // Without this, the later comparison with table could pass on a table that never held the job.
  ASSERT_THAT(table, HasSubstr("# utilbd-backup VENDAS"));

  // The session answers, but enabling fails. The pattern *enable* does not match "disable", so
  // undoing the timer still succeeds.
  WriteScript(stubs_ / "systemctl",
              "#!/bin/sh\n"
              "echo \"systemctl $*\" >> \"$STUB_LOG\"\n"
              "case \"$*\" in *enable*) echo \"Failed to enable unit\"; exit 1 ;; esac\n");
  const auto refused = Backup({"--agendar", "03:00", "VENDAS", copias_.string()});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_THAT(refused.err, HasSubstr("Failed to enable unit"));
  // The line for 02:30 survives the failed move to 03:00, so the base keeps a working schedule,
  // and the timer file is taken back.
  EXPECT_EQ(Read(crontab_), table);
  EXPECT_FALSE(std::filesystem::exists(Unit(".timer")));

  WithUserSession();
  ASSERT_EQ(Backup({"--agendar", "03:00", "VENDAS", copias_.string()}).exitCode, 0);
  // Once the timer is in place the job's line goes, or the backup would run twice; the user's own
  // line stays.
  EXPECT_EQ(Read(crontab_), "MAILTO=ana\n");
  EXPECT_THAT(Read(Unit(".timer")), HasSubstr("OnCalendar=*-*-* 03:00:00\n"));
}

// A scheduler that stores the job without its time is found out when the job is read back: the
// run says so, exits 1 and leaves nothing of the job behind.
TEST_F(SchedulingCommandsTest, ASchedulerThatDropsTheTriggerIsFoundOutAndUndone) {
  WithUserSession(/*forgetful=*/true);
  const auto timer = Backup({"--agendar", "02:30", "VENDAS", copias_.string()});
  EXPECT_EQ(timer.exitCode, 1);
  // enable reported success, so this message can only come from reading the timer back.
  EXPECT_THAT(timer.err, HasSubstr("O systemd do usuário não guardou o agendamento como pedido "
                                   "(a hora não confere)"));
  EXPECT_FALSE(std::filesystem::exists(Unit(".timer")));
  EXPECT_FALSE(std::filesystem::exists(Unit(".service")));
  // Deleting the files is not enough: the timer had been enabled and must be disabled too.
  EXPECT_THAT(Calls(),
              testing::Contains("systemctl --user disable --now utilbd-backup-VENDAS.timer"));

  // Without systemctl the next run turns to cron, whose loss is then tested in the same way.
  std::filesystem::remove(stubs_ / "systemctl");
  WithForgetfulCrontab();
  std::ofstream(crontab_) << "MAILTO=ana\n";
  const auto cron = Backup({"--agendar", "02:30", "VENDAS", copias_.string()});
  EXPECT_EQ(cron.exitCode, 1);
  EXPECT_THAT(cron.err, HasSubstr("A crontab não guardou o agendamento como pedido (a linha não "
                                  "está lá); ela voltou a ser como era."));
  EXPECT_EQ(Read(crontab_), "MAILTO=ana\n");
}

TEST_F(SchedulingCommandsTest, WithNeitherSchedulerNothingIsWrittenAndTheReasonIsGiven) {
  // The fixture wrote no systemctl, so this takes away the last scheduler.
  std::filesystem::remove(stubs_ / "crontab");
  const auto refused = Backup({"--agendar", "02:30", "VENDAS", copias_.string()});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_THAT(refused.err, HasSubstr("Não há onde agendar: o systemd do usuário não responde"));
  // Looks for the folder itself, which must not be created before a scheduler is found.
  EXPECT_FALSE(std::filesystem::exists(home_ / ".config/systemd"));
}

TEST_F(SchedulingCommandsTest, AMissingFolderOrOneTheSchedulerWouldChangeIsRefused) {
  // The folder has to exist, or the second run would be refused for a missing folder and never
  // reach the check of the % sign.
  std::filesystem::create_directories(home_ / "100%");
  const auto missing = Backup({"--agendar", "02:30", "VENDAS", (home_ / "nenhuma").string()});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_THAT(missing.err, HasSubstr("A pasta " + (home_ / "nenhuma").string() + " não existe."));
  const auto refused = Backup({"--agendar", "02:30", "VENDAS", (home_ / "100%").string()});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_THAT(refused.err, HasSubstr("O cron não aceita \"%\""));
  // The script creates this file as soon as a table is handed to it, so its absence shows that
  // both refusals came before any write.
  EXPECT_FALSE(std::filesystem::exists(crontab_));
}

}  // namespace
