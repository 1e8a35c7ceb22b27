// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include "platform/local/storage/database_payload.h"
#include "platform/local/storage/server_error.h"
#include "storage_fixture.h"

// Puts several clients on one instance at the same time and checks that backups, restores, creates
// and drops neither get lost nor block each other. In the first test sixteen threads each run a
// Client with its own server; they gather what they backed up in a shared list under a mutex and
// count outcomes in atomics, which the test compares with the disk once every thread has joined.
// The second test holds a client process still in mid-operation through FrozenClient, runs other
// statements meanwhile, then lets it finish.
extern char** environ;

namespace {

constexpr int kClients = 16;
constexpr int kRounds = 3;
// Must equal the payload StorageFixture's constructor gives Vendas, since restored copies are
// compared with it.
constexpr const char* kFirst = "pedido 1: 3 caixas";

// Reads the number after the last space of the first message: a text ending in "file 12." gives
// 12, as stoi stops at the full stop. A reply without messages or without a number there throws.
int PositionIn(const platform::local::ServerReply& reply) {
  const std::string& line = reply.messages.at(0).text;
  return std::stoi(line.substr(line.rfind(' ') + 1));
}

std::filesystem::path BaseBackup(const test::StorageFixture& fixture) {
  return fixture.BackupFile().parent_path() / "base.bak";
}

// What a client's database held when it was backed up, and the position the server gave that set.
struct Reported {
  std::string payload;
  int position;
};

// One client of the load: its own database backed up into the shared file, which starts absent,
// a restore from another file that all read into its own name, and a create and drop both on its
// own name and on one all share.
class Client {
 public:
  Client(test::StorageFixture& fixture, int number) : fixture_(fixture), number_(number) {}

  void Run(std::vector<Reported>& reported, std::mutex& guard) {
    platform::local::LocalServer server(fixture_.Instance());
    const std::string own = "C" + std::to_string(number_);
    for (int round = 0; round < kRounds; ++round) {
      // Unique to the client and round, such as "C3 round 1", so a set stored under another's
      // position shows up as a wrong payload.
      const std::string payload = own + " round " + std::to_string(round);
      platform::local::WriteDatabasePayload(fixture_.Instance(), own, payload);
      const int position =
          PositionIn(server.Run("BACKUP DATABASE " + own + " TO VendasDEV", {}, "master"));
      {
        // The lock covers only the shared list; the backups themselves run at the same time.
        const std::lock_guard lock(guard);
        reported.push_back({payload, position});
      }
      // REPLACE is needed from the second round on, when the name already exists.
      server.Run(fixture_.RestoreFrom(BaseBackup(fixture_), "R" + own, ", REPLACE"), {}, "master");
      if (platform::local::ReadDatabasePayload(fixture_.Instance(), "R" + own) != kFirst) {
        ++wrongRestores;
      }
      // No other client uses this name, so any error here is a real failure and leaves the
      // thread's work.
      server.Run("CREATE DATABASE S" + own, {}, "master");
      server.Run("DROP DATABASE S" + own, {}, "master");
      // All clients fight over Comum, so being refused because another came first is a normal
      // outcome and is not counted.
      Count(server, "CREATE DATABASE Comum", 1801, created);
      Count(server, "DROP DATABASE Comum", 3701, dropped);
    }
  }

  static inline std::atomic<int> created{0};
  static inline std::atomic<int> dropped{0};
  static inline std::atomic<int> wrongRestores{0};

 private:
  // Counts a success, swallows the one refusal expected and rethrows any other error.
  static void Count(platform::local::LocalServer& server, const std::string& statement, int refusal,
                    std::atomic<int>& done) {
    try {
      server.Run(statement, {}, "master");
      ++done;
    } catch (const platform::local::ServerError& error) {
      if (error.Number() != refusal) throw;
    }
  }

  test::StorageFixture& fixture_;
  int number_;
};

TEST(StorageLoadTest, SixteenClientsLoseAndDuplicateNothing) {
  test::StorageFixture fixture;
  for (int client = 0; client < kClients; ++client) {
    fixture.Run("CREATE DATABASE C" + std::to_string(client));
  }
  fixture.Run("EXEC SP_ADDUMPDEVICE 'DISK','BaseDEV', '" + BaseBackup(fixture).string() + "'");
  fixture.Run("BACKUP DATABASE Vendas TO BaseDEV");
  std::vector<Reported> reported;
  std::mutex guard;
  std::vector<std::string> failures;
  std::vector<std::thread> threads;
  for (int client = 0; client < kClients; ++client) {
    // The client number is captured by value because the loop goes on changing it; the rest is
    // shared by reference and outlives the threads, which are joined below.
    threads.emplace_back([&, client] {
      try {
        // An exception leaving a thread's function would end the whole program, so its text is
        // kept and reported after the join.
        Client(fixture, client).Run(reported, guard);
      } catch (const std::exception& error) {
        const std::lock_guard lock(guard);
        failures.push_back(error.what());
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  for (const std::string& failure : failures) ADD_FAILURE() << failure;
  EXPECT_EQ(Client::wrongRestores.load(), 0);
  std::set<int> positions;
  for (const Reported& set : reported) {
    positions.insert(set.position);
    EXPECT_EQ(fixture.PayloadInSet(set.position), set.payload) << set.position;
  }
  // 16 clients times 3 rounds make 48 sets. 48 different positions with 1 the lowest and 48 the
  // highest leave no gap and no duplicate.
  EXPECT_EQ(positions.size(), static_cast<std::size_t>(kClients * kRounds));
  EXPECT_EQ(*positions.begin(), 1);
  EXPECT_EQ(*positions.rbegin(), kClients * kRounds);
  // The last successful create may have had no drop after it. If this drop succeeds, creates must
  // exceed drops by one, for example 20 to 19; otherwise they are equal.
  const bool comumLeft = fixture.ErrorNumberOf("DROP DATABASE Comum") == 0;
  EXPECT_EQ(Client::created.load(), Client::dropped.load() + (comumLeft ? 1 : 0));
  fixture.ExpectWholeAfterReopening();
}

// A client stopped in the middle of a long operation, as a slow disk would hold it.
class FrozenClient {
 public:
  FrozenClient(const test::StorageFixture& fixture, const std::string& statement,
               const std::string& step) {
    const std::string instance = "UTILBD_INSTANCE=" + fixture.Instance().string();
    const std::string freeze = "UTILBD_FREEZE_AT=" + step;
    std::vector<char*> environment;
    // Only pointers are gathered, so the two strings above must live until posix_spawn returns.
    // The list has to end in a null pointer.
    for (char** variable = environ; *variable; ++variable) environment.push_back(*variable);
    environment.push_back(const_cast<char*>(instance.c_str()));
    environment.push_back(const_cast<char*>(freeze.c_str()));
    environment.push_back(nullptr);
    const char* arguments[] = {UTILBD_STOPPABLE_OSQL_PATH, "-E", "-Q", statement.c_str(), nullptr};
    spawned_ = posix_spawn(&pid_, UTILBD_STOPPABLE_OSQL_PATH, nullptr, nullptr,
                           const_cast<char* const*>(arguments), environment.data()) == 0;
    int status = 0;
    // WUNTRACED makes waitpid return when the child stops, not just when it ends; WIFSTOPPED then
    // tells the two apart, so a client that ran past the step does not count as frozen.
    frozen_ = spawned_ && waitpid(pid_, &status, WUNTRACED) == pid_ && WIFSTOPPED(status);
  }
  ~FrozenClient() {
    if (spawned_ && !ended_) {
      // Killed before it is woken, so it cannot carry on with its statement; waitpid then collects
      // it.
      kill(pid_, SIGKILL);
      kill(pid_, SIGCONT);
      waitpid(pid_, nullptr, 0);
    }
  }

  bool Frozen() const { return frozen_; }
  // Lets it go on; true when it then ends well.
  bool ContinueToTheEnd() {
    kill(pid_, SIGCONT);
    int status = 0;
    // Once collected, the process id is no longer ours, and ended_ keeps the destructor from
    // signalling it.
    ended_ = waitpid(pid_, &status, 0) == pid_;
    return ended_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  pid_t pid_ = 0;
  bool spawned_ = false;
  bool frozen_ = false;
  bool ended_ = false;
};

// Runs a statement that must not wait for the frozen client.
void ExpectPromptly(test::StorageFixture& fixture, const std::string& statement) {
  // The time is compared after the statement returns: this measures a wait and does not cut it
  // short.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(fixture.ErrorNumberOf(statement), 0) << statement;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << statement;
}

TEST(StorageLoadTest, ALongBackupOrRestoreLeavesOtherDatabasesFree) {
  const std::pair<const char*, const char*> operations[] = {{"backup-data", "BACKUP"},
                                                            {"restore-staged", "RESTORE"}};
  for (const auto& [step, kind] : operations) {
    test::StorageFixture fixture;
    // Gives the restore and the file list a whole set to read, also while a second backup is held
    // halfway.
    fixture.Run("BACKUP DATABASE Vendas TO VendasDEV");
    const std::string statement = std::string(kind) == "BACKUP"
                                      ? "BACKUP DATABASE Vendas TO VendasDEV"
                                      : fixture.RestoreInto("Vendas");
    // Declared after the fixture, so on an early exit the process is gone before its folder is
    // removed.
    FrozenClient frozen(fixture, statement, step);
    ASSERT_TRUE(frozen.Frozen()) << step;
    ExpectPromptly(fixture,
                   "SELECT CATALOG_NAME = NAME, DESCRIPTION = CONVERT(NVARCHAR(1),NULL) FROM "
                   "MASTER.DBO.SYSDATABASES WHERE NAME NOT IN ('MASTER','MODEL','MSDB','TEMPDB') "
                   "ORDER BY NAME");
    ExpectPromptly(fixture, "CREATE DATABASE Outra");
    ExpectPromptly(fixture, "DROP DATABASE estoque");
    ExpectPromptly(fixture,
                   "RESTORE FILELISTONLY FROM DISK = '" + fixture.BackupFile().string() + "'");
    // Reads the very file the frozen client is working with. Copia is new, so REPLACE is left out.
    ExpectPromptly(fixture, fixture.RestoreInto("Copia", ""));
    EXPECT_TRUE(frozen.ContinueToTheEnd()) << step;
    // Holds for both kinds: a backup leaves the payload alone, and the restore brings back the
    // same text.
    EXPECT_EQ(fixture.Payload("Vendas"), kFirst);
    fixture.ExpectWholeAfterReopening();
  }
}

}  // namespace
