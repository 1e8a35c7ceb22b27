// SPDX-License-Identifier: MIT
// 64 connections at once, each running statements while BACKUP of another database runs over
// the wire: every statement is answered, none is lost, the backups complete.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/local/storage/database_payload.h"
#include "wire_fixture.h"

namespace {

// One thread repeats a backup while the client threads log in and send three statements a round.
// Atomics shared by reference carry both the order and the tallies: backupSent holds the clients
// back until a backup is about to go out, while clientsStart and clientsDone let the backup thread
// judge whether the two overlapped. The totals are read only after the joins, when nothing changes
// them any more.
constexpr int kClients = 64;
constexpr int kRounds = 15;

// A reply passes when it holds no ERROR token (0xAA) and its last token lacks status bit 0x01, the
// TDS flag for more results to follow. The emptiness test must come first, since back() on an
// empty vector is undefined.
bool EndsWell(const std::vector<test::Token>& tokens) {
  return !tokens.empty() && test::OfType(tokens, 0xAA).empty() &&
         (tokens.back().status & 0x01) == 0;
}

TEST(LoadTest, SixtyFourClientsAreAllAnsweredWhileABackupRuns) {
  test::WireInstance instance;
  platform::local::WriteDatabasePayload(instance.Folder(), "Vendas", std::string(32 << 20, 'v'));
  const std::string file = instance.AddDumpDevice("Vendas");

  std::atomic<bool> clientsDone{false};
  std::atomic<int> backupsDuringClients{0};
  std::atomic<bool> clientsStart{false};
  std::atomic<bool> backupSent{false};
  std::thread backups([&] {
    const auto client = instance.LoggedIn();
    for (int i = 0; i < 50 && !clientsDone; ++i) {
      const bool startedBeforeClientsEnded = !clientsDone;
      backupSent = true;
      const std::vector<test::Token> reply = client->Batch("BACKUP DATABASE Vendas TO VendasDEV");
      EXPECT_TRUE(EndsWell(reply)) << (reply.empty() ? "" : reply[0].text);
      // Read after the reply, so a backup sent before clientsStart still counts if it ends once
      // the flag is up.
      const bool endedAfterClientsStarted = clientsStart;
      if (startedBeforeClientsEnded && endedAfterClientsStarted) ++backupsDuringClients;
    }
  });

  std::atomic<int> answered{0};
  std::atomic<int> failures{0};
  std::vector<std::thread> clients;
  // The clients come once the first backup is on its way, so that one runs while they do.
  while (!backupSent) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  clientsStart = true;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      try {
        const auto client = instance.LoggedIn();
        for (int round = 0; round < kRounds; ++round) {
          const std::vector<test::Token> list = client->Batch(test::ListQuery());
          const bool listed = EndsWell(list) && test::OfType(list, 0xD1).size() == 2;
          const std::vector<test::Token> spid = client->Batch("SELECT @@SPID");
          const bool own = EndsWell(spid) && test::OfType(spid, 0xD1).size() == 1;
          const std::vector<test::Token> set =
              client->Batch(std::string("EXEC SP_DEFAULTDB '") + test::kLogin + "', '" +
                            (c % 2 ? "estoque" : "master") + "'");
          const bool changed = EndsWell(set) && !test::OfType(set, 0x79).empty();
          // Each bool adds 0 or 1, so a finished round adds three in total to the two counters; a
          // clean run gives 64 * 15 * 3 = 2880 answers.
          answered += listed + own + changed;
          failures += !listed + !own + !changed;
        }
      } catch (const std::exception& error) {
        // An exception leaving a thread's function would end the whole process, so it becomes a
        // test failure here.
        ADD_FAILURE() << "client " << c << ": " << error.what();
        ++failures;
      }
    });
  }
  for (std::thread& client : clients) client.join();
  clientsDone = true;
  backups.join();

  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(answered.load(), kClients * kRounds * 3);
  EXPECT_GE(backupsDuringClients.load(), 1) << "no backup ran while the clients did";
  const auto sets =
      instance.Engine().Run("RESTORE FILELISTONLY FROM DISK = '" + file + "'", {}, "master");
  EXPECT_EQ(sets.rows.rows.size(), 2u) << "the backup file reads back";
  EXPECT_TRUE(instance.Server().Running());
}

}  // namespace
