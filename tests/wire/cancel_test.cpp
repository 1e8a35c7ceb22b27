// SPDX-License-Identifier: MIT
// Cancelling, as clients do it: an ATTENTION cuts a reply on a whole token and is answered by a
// DONE(ATTN) of its own; it stops a running backup or restore at its next chunk, leaving nothing
// half done; a request marked IGNORE is not run.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "wire_fixture.h"

namespace {

using test::Bytes;
using test::Token;
using test::WireClient;

constexpr std::uint8_t kDone = 0xFD;
constexpr std::uint8_t kRow = 0xD1;
constexpr std::uint16_t kAttention = 0x20;

std::filesystem::path FileNamed(const std::filesystem::path& folder, const std::string& name) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.path().filename() == name) return entry.path();
  }
  ADD_FAILURE() << "no " << name << " in " << folder;
  return {};
}

// The database's data file made `megabytes` long, beginning with `marker`.
void Enlarge(const std::filesystem::path& file, int megabytes, const std::string& marker) {
  std::filesystem::resize_file(file, static_cast<std::uintmax_t>(megabytes) << 20);
  std::fstream(file, std::ios::in | std::ios::out | std::ios::binary) << marker;
}

std::string Start(const std::filesystem::path& file, std::size_t size) {
  std::ifstream in(file, std::ios::binary);
  std::string start(size, '\0');
  in.read(start.data(), static_cast<std::streamsize>(size));
  return start;
}

// Sends the statement, cancels it `afterMs` later, and returns the messages read up to the
// attention's acknowledgement. A long statement sees the attention at its next chunk.
std::vector<std::vector<Token>> Cancelled(WireClient& client, const std::string& statement,
                                          int afterMs) {
  client.SendMessage(1, client.BatchPayload(statement), client.PacketSize());
  std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
  client.SendMessage(6, {});
  std::vector<std::vector<Token>> messages;
  for (int read = 0; read < 4; ++read) {
    messages.push_back(client.ReadTokens());
    const auto done = test::OfType(messages.back(), kDone);
    if (!done.empty() && (done.back().status & kAttention)) break;
  }
  return messages;
}

TEST(CancelTest, AnAttentionMidReplyEndsItOnAWholeTokenThenADoneOfItsOwn) {
  test::WireInstance instance("15.0.2000.5");
  constexpr int kDatabases = 3000;
  for (int i = 0; i < kDatabases; ++i) {
    const std::string name = "Base_" + std::to_string(10000 + i) + std::string(110, 'x');
    instance.Engine().Run("CREATE DATABASE " + name, {}, "master");
  }
  test::LoginRequest request;
  request.packetSize = 512;
  const auto client = instance.LoggedIn(request);
  ASSERT_EQ(client->PacketSize(), 512u);
  // The attention comes while the list is being made, so the reply is cut at its first packets.
  const auto messages = Cancelled(*client, test::ListQuery(), 0);
  ASSERT_EQ(messages.size(), 2u) << "the cut reply, then the attention's answer";
  const std::size_t rows = test::OfType(messages[0], kRow).size();
  EXPECT_GT(rows, 0u);
  EXPECT_LT(rows, static_cast<std::size_t>(kDatabases + 2)) << "the reply was cut";
  ASSERT_EQ(messages[1].size(), 1u) << "DONE(ATTN) alone in its message";
  EXPECT_EQ(messages[1][0].type, kDone);
  EXPECT_EQ(messages[1][0].status, kAttention);
  // The same connection lists again, whole.
  EXPECT_EQ(test::OfType(client->Batch(test::ListQuery()), kRow).size(),
            static_cast<std::size_t>(kDatabases + 2));
}

TEST(CancelTest, ACancelledBackupLeavesNoSetThatCountsAndACancelledRestoreTheOldDatabase) {
  test::WireInstance instance("15.0.2000.5");
  const std::filesystem::path data = FileNamed(instance.Folder(), "Vendas.mdf");
  Enlarge(data, 768, "ANTES");
  const std::string file = (instance.Folder() / "cancelada.bak").string();
  const auto client = instance.LoggedIn();
  const auto backup =
      Cancelled(*client, "BACKUP DATABASE Vendas TO DISK = '" + file + "' WITH STATS = 1", 0);
  ASSERT_FALSE(backup.empty());
  EXPECT_EQ(test::OfType(backup.back(), kDone).back().status, kAttention);
  const auto verify =
      test::OfType(client->Batch("RESTORE VERIFYONLY FROM DISK = '" + file + "'"), 0xAA);
  EXPECT_FALSE(verify.empty()) << "the partial backup is no backup";

  // A whole backup, then the live database changed, then a restore over it cancelled.
  const auto whole = client->Batch("BACKUP DATABASE Vendas TO DISK = '" + file + "' WITH INIT");
  ASSERT_TRUE(test::OfType(whole, 0xAA).empty());
  std::fstream(data, std::ios::in | std::ios::out | std::ios::binary) << "DEPOIS";
  const auto restore = Cancelled(
      *client, "RESTORE DATABASE Vendas FROM DISK = '" + file + "' WITH REPLACE, STATS = 1", 0);
  EXPECT_EQ(test::OfType(restore.back(), kDone).back().status, kAttention);
  EXPECT_EQ(Start(data, 6), "DEPOIS") << "the old database stays whole";
  EXPECT_EQ(std::filesystem::file_size(data), 768u << 20);
  EXPECT_EQ(test::OfType(client->Batch(test::ListQuery()), kRow).size(), 2u);
}

TEST(CancelTest, ARequestMarkedIgnoreIsNotRun) {
  test::WireInstance instance("15.0.2000.5");
  const auto client = instance.LoggedIn();
  const Bytes drop = client->BatchPayload("DROP DATABASE Vendas");
  // The statement's first packet, then an empty one with IGNORE and end of message.
  const std::size_t half = drop.size() / 2;
  Bytes first(8 + half);
  first[0] = 1;
  first[2] = static_cast<std::uint8_t>(first.size() >> 8);
  first[3] = static_cast<std::uint8_t>(first.size());
  first[6] = 1;
  std::copy(drop.begin(), drop.begin() + static_cast<long>(half), first.begin() + 8);
  client->SendRaw(first);
  client->SendRaw({1, 0x03, 0, 8, 0, 0, 2, 0});
  const std::vector<Token> answer = client->ReadTokens();
  ASSERT_EQ(answer.size(), 1u);
  EXPECT_EQ(answer[0].type, kDone);
  EXPECT_EQ(answer[0].status, 0);
  EXPECT_EQ(test::OfType(client->Batch(test::ListQuery()), kRow).size(), 2u)
      << "Vendas is still there";
}

}  // namespace
