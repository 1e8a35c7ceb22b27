// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/database.h"
#include "platform/local/engine/statement_context.h"
#include "platform/local/storage/catalogue.h"
#include "platform/local/storage/server_identity.h"

namespace platform::local {

struct BatchStatement;

// How one statement of a batch ended.
struct StatementOutcome {
  ServerReply reply;
  std::optional<ServerError> error;  // the statement failed with these messages
  bool procedure = false;            // EXEC: the client gets its return status
  bool query = false;                // SELECT: the client gets its row count
  int line = 1;
};

// The statements of a batch, in order; empty for a batch of none.
struct BatchReply {
  std::vector<StatementOutcome> statements;
};

// The stand-in server's engine, run in the caller's process on an instance folder: one
// connection to it, with its current database, options and transaction. Every failure is a
// ServerError in the real server's words for the version the instance plays.
class LocalServer {
 public:
  // Opens the instance, creating it on first use. A statement waits up to lockWait for the
  // catalogue.
  explicit LocalServer(const std::filesystem::path& instance,
                       std::chrono::milliseconds lockWait = kCatalogueLockWait);
  ~LocalServer();
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  // Checks a server login's password (SQL Server authentication) and returns the login's
  // default database. Raises error 18456.
  std::string CheckLogin(const std::string& login, const std::string& password);

  // The database's name as the server stores it. Raises error 911.
  std::string DatabaseName(const std::string& name);

  // The connection's current database (master until changed) and process id (@@SPID).
  void Use(const std::string& database);
  const std::string& CurrentDatabase() const { return database_; }
  void SetProcessId(int spid) { spid_ = spid; }
  int TransactionCount() const { return transactionCount_; }

  // Runs a batch of statements, each to its end, as the server does: a batch it cannot read runs
  // none of them (one outcome with the error); a statement that fails does not stop the rest.
  // With a sink, the messages that report progress reach it as the work goes. `cancelled` is
  // asked at every chunk of long work; true stops it with StatementCancelled, and the batch.
  BatchReply RunBatch(const std::string& batch, const platform::Parameters& parameters,
                      MessageSink sink = {}, std::function<bool()> cancelled = {});

  // Runs a batch from `currentDatabase` and gives the messages of all its statements with the
  // rows of the last one that returned any; raises the first error.
  ServerReply Run(const std::string& statement, const platform::Parameters& parameters,
                  const std::string& currentDatabase, MessageSink sink = {},
                  std::function<bool()> cancelled = {});

  // A client's transaction manager requests. Raise 3902 / 3903 with no transaction to end.
  ServerReply BeginTransaction();
  ServerReply CommitTransaction(bool beginAnother);
  ServerReply RollbackTransaction(bool beginAnother);

  const std::filesystem::path& InstanceFolder() const { return instance_; }

 private:
  void ReplaceOutdatedHash(const std::string& login, const std::string& password);
  StatementOutcome RunStatement(const BatchStatement& statement, const MessageSink& sink,
                                const std::function<bool()>& cancelled);
  void Execute(const BatchStatement& statement, StatementOutcome& outcome);
  void RunSessionStatement(const BatchStatement& statement, ServerReply& reply);
  void Begin(ServerReply& reply);
  void Commit(ServerReply& reply);
  void Rollback(ServerReply& reply);

  std::filesystem::path instance_;
  ServerIdentity identity_;
  Catalogue catalogue_;
  std::string database_ = "master";
  std::string login_ = "sa";
  int spid_ = 51;
  int transactionCount_ = 0;
  bool implicitTransactions_ = false;
  bool metadataOnly_ = false;
  std::uint64_t lastDescriptor_ = 0;
  // The catalogue's changes made inside the client's transaction, held until it ends.
  std::optional<SqliteTransaction> held_;
};

}  // namespace platform::local
