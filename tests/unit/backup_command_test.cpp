// SPDX-License-Identifier: MIT
#include "unattended/backup_command.h"
#include "unattended/last_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "fake_backup_folder.h"
#include "fake_connection.h"
#include "fake_settings.h"
#include "fake_system.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Checks how the unattended backup command reads its arguments, how it schedules and lists daily
// jobs, and how the last run is found in a log. The first tests call the parser alone. The
// scheduling tests go through CommandWorld, which parses the arguments and passes the result to
// RunBackupCommand with fakes in place of the system, so jobs and printed text carry over from one
// Run to the next. A wrong command line leaves the parser as a UsageError, while a refused value
// or a missing job gives exit code 1 and a line in err.
TEST(BackupCommandLine, WrongCommandLinesAreNamed) {
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  };
  // The rows sit just outside each limit: 0 and 10000 around the range 1 to 9999, 24:00 and 02:60
  // around the clock. "2:5" fails for its one-digit minute, not its hour, since ReadsEachForm
  // accepts "2:30".
  const Case cases[] = {
      {{}, "falta o nome da base"},
      {{"VENDAS"}, "falta a pasta dos backups"},
      {{"VENDAS", "/c", "/d"}, "argumento a mais: /d"},
      {{"VENDAS", "/c", "--manter"}, "falta o número depois de --manter"},
      {{"VENDAS", "/c", "--manter", "0"}, "--manter pede um número de 1 a 9999: 0"},
      {{"VENDAS", "/c", "--manter", "-1"}, "--manter pede um número de 1 a 9999: -1"},
      {{"VENDAS", "/c", "--manter", "7x"}, "--manter pede um número de 1 a 9999: 7x"},
      {{"VENDAS", "/c", "--manter", "10000"}, "--manter pede um número de 1 a 9999: 10000"},
      {{"VENDAS", "/c", "--guardar", "7"}, "opção desconhecida: --guardar"},
      {{"--agendar"}, "falta a hora depois de --agendar"},
      {{"--agendar", "24:00", "VENDAS", "/c"}, "hora inválida: 24:00"},
      {{"--agendar", "2:5", "VENDAS", "/c"}, "hora inválida: 2:5"},
      {{"--agendar", "02:60", "VENDAS", "/c"}, "hora inválida: 02:60"},
      {{"--agendar", "0230", "VENDAS", "/c"}, "hora inválida: 0230"},
      {{"--agendar", "02:30", "VENDAS"}, "falta a pasta dos backups"},
      {{"--desagendar"}, "falta o nome da base"},
      {{"--desagendar", "VENDAS", "/c"}, "argumento a mais: /c"},
      {{"--desagendar", "VENDAS", "--manter", "2"}, "opção desconhecida: --manter"},
      {{"--agendados", "VENDAS"}, "argumento a mais: VENDAS"},
      {{"--help", "x"}, "argumento a mais: x"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += argument + " ";
    try {
      unattended::ParseBackupCommandLine(c.arguments);
      // Records the failure without leaving the loop, so the remaining rows are still tried.
      ADD_FAILURE() << "accepted: " << shown;
    } catch (const unattended::UsageError& error) {
      // Compares only as many characters as the row's message has, so the error may say more after
      // it.
      EXPECT_EQ(std::string(error.what()).substr(0, std::string(c.message).size()), c.message)
          << shown << ": " << error.what();
      EXPECT_THAT(unattended::UsageErrorText(error),
                  HasSubstr("\nuso: utilbd-backup NOME PASTA [--manter N]\n"));
    }
  }
}

TEST(BackupCommandLine, ReadsEachForm) {
  // The option stands before the name and the folder here, so the parser can't rely on fixed
  // positions. The blanks around the name are dropped.
  auto line = unattended::ParseBackupCommandLine({"--manter", "7", " VENDAS ", "/copias"});
  EXPECT_EQ(line.action, unattended::BackupAction::kRun);
  EXPECT_EQ(line.request.database, "VENDAS");
  EXPECT_EQ(line.request.folder, "/copias");
  EXPECT_EQ(line.request.keep, 7);
  EXPECT_FALSE(line.outputToLog);

  // Without --manter, keep holds no value at all, which no number from 1 to 9999 could be mistaken
  // for.
  line = unattended::ParseBackupCommandLine({"VENDAS", "/copias", "--registrar-saida"});
  EXPECT_EQ(line.request.keep, std::nullopt);
  EXPECT_TRUE(line.outputToLog);

  line = unattended::ParseBackupCommandLine({"--agendar", "2:30", "VENDAS", "/copias"});
  EXPECT_EQ(line.action, unattended::BackupAction::kSchedule);
  EXPECT_EQ(line.hour, 2);
  EXPECT_EQ(line.minute, 30);

  line = unattended::ParseBackupCommandLine({"--desagendar", "VENDAS"});
  EXPECT_EQ(line.action, unattended::BackupAction::kUnschedule);
  EXPECT_EQ(line.request.database, "VENDAS");
}

// Holds everything one command run touches, so a test can prepare the fakes, call Run and look at
// what changed. Run parses outside RunBackupCommand: a UsageError would leave Run as an exception
// and not become an exit code.
struct CommandWorld {
  int Run(const std::vector<std::string>& arguments) {
    const unattended::BackupPorts ports{connection, system, settings, folder, clock, log};
    // The scheduler is handed over as a function, not as an object, so that each request for it
    // can be counted.
    const unattended::SchedulerSource source = [this]() -> platform::Scheduler& {
      ++schedulerRequests;
      return scheduler;
    };
    return unattended::RunBackupCommand(unattended::ParseBackupCommandLine(arguments), ports,
                                        source, out, err);
  }

  fakes::FakeConnection connection;
  fakes::FakeSystem system;
  fakes::FakeSettings settings;
  // Built from system, so it must stay declared after it: members are initialized in the order of
  // their declaration.
  fakes::FakeBackupFolder folder{system};
  fakes::FakeClock clock;
  fakes::FakeRunLog log;
  fakes::FakeScheduler scheduler;
  int schedulerRequests = 0;
  std::ostringstream out;
  std::ostringstream err;
};

// The job runs this program on the folder as given, its output to the log.
TEST(BackupScheduling, TheJobRunsTheSameBackupFromTheProgramsOwnPath) {
  CommandWorld world;
  world.folder.folders.insert("/copias");
  ASSERT_EQ(world.Run({"--agendar", "02:30", "VENDAS", "/copias", "--manter", "7"}), 0)
      << world.err.str();
  // Refers to the entry inside the fake scheduler, so it may be read only until --desagendar
  // removes that job below.
  const platform::DailyJob& job = world.scheduler.jobs.at("VENDAS");
  EXPECT_EQ(job.hour, 2);
  EXPECT_EQ(job.minute, 30);
  // The command is kept as separate words, with the number to keep written back as text.
  EXPECT_THAT(job.command, ElementsAre(world.system.executablePath, "VENDAS", "/copias", "--manter",
                                       "7", "--registrar-saida"));
  EXPECT_THAT(world.out.str(), HasSubstr("agendado para todo dia às 02:30 (agendador de teste)"));
  // Scheduling is done without ever connecting to the server.
  EXPECT_FALSE(world.connection.connected);

  // The stream gathers the text of all runs, so it is emptied before the next output is looked at.
  world.out.str("");
  EXPECT_EQ(world.Run({"--agendados"}), 0);
  EXPECT_THAT(world.out.str(), HasSubstr("VENDAS às 02:30: "));

  EXPECT_EQ(world.Run({"--desagendar", "VENDAS"}), 0);
  EXPECT_TRUE(world.scheduler.jobs.empty());
  EXPECT_EQ(world.Run({"--desagendar", "VENDAS"}), 1);
  // err was never emptied, so this exact match also shows that the earlier runs wrote nothing to
  // it.
  EXPECT_EQ(world.err.str(), "utilbd-backup: não há backup agendado da base VENDAS.\n");
  world.out.str("");
  EXPECT_EQ(world.Run({"--agendados"}), 0);
  EXPECT_EQ(world.out.str(), "Nenhum backup agendado.\n");
}

// A backup run, help and version never make the system's scheduler.
TEST(BackupScheduling, OnlyTheSchedulingActionsAskForTheScheduler) {
  CommandWorld world;
  world.folder.folders.insert("/copias");
  // All three runs share one world, so the count has to stay at zero across them. Their exit codes
  // are not looked at.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"VENDAS", "/copias"}, {"--help"}, {"--version"}}) {
    world.Run(arguments);
    EXPECT_EQ(world.schedulerRequests, 0) << arguments[0];
  }
  EXPECT_EQ(world.Run({"--agendados"}), 0);
  // Shows that the counter does move when a scheduling action runs, which gives the zeros above
  // their meaning.
  EXPECT_EQ(world.schedulerRequests, 1);
}

TEST(BackupScheduling, ValuesThatFailTheGateScheduleNothing) {
  // These values get through the parser and are refused only when the command runs, so Run returns
  // 1 and no UsageError is thrown.
  const std::vector<std::vector<std::string>> refused = {
      {"--agendar", "02:30", "VEN DAS", "/copias"},
      {"--agendar", "02:30", "VENDAS", "/cópias \"x\""},
      {"--agendar", "02:30", "VENDAS", "/copias\n02 * * * * rm -rf ~"},
      {"--desagendar", "x;y"},
  };
  for (const auto& arguments : refused) {
    CommandWorld world;
    world.folder.folders.insert("/copias");
    // One job is there from the start. The first three rows must not add a second and the last
    // must not remove this one, so a count of 1 is right for every row.
    world.scheduler.jobs["x;y"] = {};
    EXPECT_EQ(world.Run(arguments), 1) << arguments[2];
    EXPECT_EQ(world.scheduler.jobs.size(), 1u) << arguments[2];
    EXPECT_THAT(world.err.str(), HasSubstr("utilbd-backup: O ")) << arguments[2];
  }
}

}  // namespace

namespace {

// What --agendados says of each database: its last run's line, whatever came of it; the lines a
// run printed, warnings and other databases' lines are no runs of it.
TEST(LastRun, IsTheLastLineOfThatDatabasesRuns) {
  const std::vector<std::string> log = {
      "2026-12-19 02:30:00 | VENDAS | /c/a.bak | 9 bytes | 1,0 s | OK",
      "2026-12-20 02:30:00 | VENDAS | /c/b.bak | - | - | não terminou",
      "2026-12-21 02:30:00 | VENDAS | /c/c.bak | - | 0,1 s | FALHOU: O backup falhou: disco cheio",
      "2026-12-22 02:30:00 | VENDAS2 | /c/d.bak | 9 bytes | 1,0 s | OK",
      "    2026-12-22 02:30:00 | VENDAS | impresso pelo servidor | OK",
      "2026-12-22 02:30:00 | VENDAS | /c/x.bak | - | - | AVISO: a data no nome é posterior",
  };
  // The answer joins the first field, the time, to the whole last field, including the colons
  // inside the failure's text.
  EXPECT_EQ(unattended::LastRunResult(log, "VENDAS"),
            "2026-12-21 02:30:00, FALHOU: O backup falhou: disco cheio");
  // Given only the first two lines, the run that never finished is the latest, and it is reported
  // in place of the good one before it.
  EXPECT_EQ(unattended::LastRunResult({log.begin(), log.begin() + 2}, "VENDAS"),
            "2026-12-20 02:30:00, não terminou");
  EXPECT_EQ(unattended::LastRunResult(log, "VENDAS2"), "2026-12-22 02:30:00, OK");
  EXPECT_EQ(unattended::LastRunResult(log, "ESTOQUE"), std::nullopt);
}

}  // namespace
