// SPDX-License-Identifier: MIT
#include "platform/local/engine/local_server.h"

#include <optional>
#include <type_traits>
#include <variant>

#include "platform/local/engine/backup_statements.h"
#include "platform/local/engine/database_statements.h"
#include "platform/local/engine/procedure_call.h"
#include "platform/local/engine/select_evaluation.h"
#include "platform/local/engine/server_facts.h"
#include "platform/local/engine/sql_statement.h"
#include "platform/local/engine/transaction_rules.h"
#include "platform/local/storage/file_handle.h"
#include "platform/local/storage/instance.h"
#include "platform/local/storage/password_hash.h"
#include "platform/local/storage/server_error.h"
#include "platform/os/utf8_path.h"

namespace platform::local {

namespace {

// Catalogue and file failures below the statements become the server's own messages.
template <typename Action>
auto AsServerErrors(const std::filesystem::path& instance, Action action) {
  // The return type follows the action, so a lambda that yields nothing works as well as one that
  // yields a record. An exception thrown inside one handler is not caught by the handlers beside
  // it; it goes straight to the caller.
  try {
    return action();
  } catch (const SqliteError& error) {
    // A busy or full catalogue has a message of its own that needs no path, so both are tested
    // before the file name is built for the last two cases.
    if (error.IsBusy()) throw errors::LockTimeout();
    if (error.IsFull()) throw errors::DiskFull("master");
    const std::string catalogue = platform::os::Utf8String(CatalogueFile(instance));
    if (error.IsReadOnly()) throw errors::CatalogueUnwritable(catalogue, error.what());
    throw errors::CatalogueFailure(catalogue, error.what());
  } catch (const FileFailure& failure) {
    if (failure.What() == FileFailure::Kind::kDiskFull) throw errors::DiskFull("master");
    // A file the system will not let it write (a read-only instance) is no I/O fault.
    if (failure.What() == FileFailure::Kind::kDenied) throw errors::CannotOpenFile(failure);
    throw errors::OperatingSystemError(failure);
  } catch (const std::filesystem::filesystem_error& error) {
    // Comparing with std::errc goes through the portable error condition, so the system's own code
    // numbers match on each platform.
    const bool denied = error.code() == std::errc::read_only_file_system ||
                        error.code() == std::errc::permission_denied;
    // Rewrapped as a FileFailure so that the same two message builders serve both kinds of
    // exception; only the first path of the failed operation is passed on.
    const FileFailure failure(denied ? FileFailure::Kind::kDenied : FileFailure::Kind::kOther,
                              error.code().value(), error.code().message(), error.path1());
    if (denied) throw errors::CannotOpenFile(failure);
    throw errors::OperatingSystemError(failure);
  }
}

// Fixes the folder against the working directory at the time of the call, so a later change of
// directory does not move the instance. Dots are resolved on the text alone, without following
// links: "a/../b" under /srv becomes /srv/b.
std::filesystem::path Absolute(const std::filesystem::path& folder) {
  return std::filesystem::absolute(folder).lexically_normal();
}

void Dispatch(const StatementContext& context, const SqlStatement& statement) {
  // A statement type with no branch here compiles and does nothing. Session statements, SELECT and
  // IF never arrive, because Execute returns before it dispatches them; a new type needs its
  // branch added here.
  std::visit(
      [&context](const auto& parsed) {
        using Parsed = std::decay_t<decltype(parsed)>;
        if constexpr (std::is_same_v<Parsed, ListDatabasesStatement>) {
          RunListDatabases(context);
        } else if constexpr (std::is_same_v<Parsed, FileListStatement>) {
          RunFileList(context, parsed);
        } else if constexpr (std::is_same_v<Parsed, HeaderOnlyStatement>) {
          RunHeaderOnly(context, parsed);
        } else if constexpr (std::is_same_v<Parsed, CreateDatabaseStatement>) {
          RunCreateDatabase(context, parsed);
        } else if constexpr (std::is_same_v<Parsed, DropDatabaseStatement>) {
          RunDropDatabase(context, parsed);
        } else if constexpr (std::is_same_v<Parsed, BackupStatement>) {
          RunBackup(context, parsed);
        } else if constexpr (std::is_same_v<Parsed, RestoreStatement>) {
          RunRestore(context, parsed);
        } else if constexpr (std::is_same_v<Parsed, VerifyStatement>) {
          RunVerify(context, parsed);
        } else if constexpr (std::is_same_v<Parsed, ProcedureCall>) {
          RunProcedure(context, parsed);
        }
      },
      statement);
}

// What the connection itself answers: USE, SET, transactions and SELECT.
bool IsSessionStatement(const SqlStatement& statement) {
  // SELECT counts as a session statement here, but RunSessionStatement cannot take it: its last
  // std::get would throw. Execute therefore excludes SELECT again before calling it.
  return std::holds_alternative<UseStatement>(statement) ||
         std::holds_alternative<SetStatement>(statement) ||
         std::holds_alternative<TransactionStatement>(statement) ||
         std::holds_alternative<SelectStatement>(statement);
}

// The match is exact, so the value must arrive in upper case; anything but ON or OFF is a syntax
// error naming that value.
bool IsOn(const SetStatement& set) {
  if (set.value == "ON") return true;
  if (set.value == "OFF") return false;
  throw errors::SyntaxNear(set.value);
}

// SQL Server 2000 knows neither CHECKSUM nor the MOVE clause of RESTORE VERIFYONLY.
void RefuseWhatTheVersionLacks(const std::filesystem::path& instance,
                               const SqlStatement& statement) {
  // At most one of the two pointers is set, as the variant holds one statement.
  const auto* verify = std::get_if<VerifyStatement>(&statement);
  const auto* backup = std::get_if<BackupStatement>(&statement);
  const bool asks =
      (verify && (verify->checksum || !verify->moves.empty())) || (backup && backup->checksum);
  if (!asks || !PlaysSqlServer2000(instance)) return;
  if (backup) throw errors::UnknownOption("CHECKSUM", "BACKUP");
  // A statement that asks for both MOVE and CHECKSUM is refused for MOVE. With no backup, verify
  // cannot be null here, since asks was true.
  if (!verify->moves.empty()) throw errors::SyntaxNear("MOVE");
  throw errors::UnknownOption("CHECKSUM", "RESTORE");
}

}  // namespace

// Members are initialised in the order the header declares them, and both lambdas read instance_
// through this, so instance_ has to stay declared ahead of identity_ and catalogue_.
LocalServer::LocalServer(const std::filesystem::path& instance, std::chrono::milliseconds lockWait)
    : instance_(Absolute(instance)),
      identity_(AsServerErrors(instance_, [this] { return ReadServerIdentity(instance_); })),
      catalogue_(
          AsServerErrors(instance_, [this, lockWait] { return Catalogue(instance_, lockWait); })) {}

// A transaction still open when the connection ends is rolled back, as the server does.
LocalServer::~LocalServer() = default;

std::string LocalServer::CheckLogin(const std::string& login, const std::string& password) {
  const auto record = AsServerErrors(instance_, [&] {
    // The read transaction ends with the lambda, so the password is verified after the catalogue
    // has been let go.
    SqliteTransaction transaction(catalogue_.Sql(), SqliteTransaction::Kind::kRead);
    return catalogue_.FindLogin(login);
  });
  // An unknown login, one without a password hash and a wrong password all end in the same error.
  // login_ keeps its earlier value in each case.
  if (!record || !record->passwordHash || !PasswordMatches(*record->passwordHash, password)) {
    throw errors::LoginFailed(login);
  }
  // This is the one point where the plain password is at hand and proven, which a new hash
  // requires.
  if (IsOutdatedHash(*record->passwordHash)) ReplaceOutdatedHash(record->name, password);
  login_ = record->name;
  return record->defaultDatabase;
}

// An older instance's slow hash costs every later login its price: the first login that proves
// the password stores the cheap one instead.
void LocalServer::ReplaceOutdatedHash(const std::string& login, const std::string& password) {
  // Hashed before the write transaction opens, so the catalogue is not held locked during the
  // computation.
  const std::string hash = HashPassword(password);
  AsServerErrors(instance_, [&] {
    SqliteTransaction transaction(catalogue_.Sql(), SqliteTransaction::Kind::kWrite);
    catalogue_.SetPasswordHash(login, hash);
    transaction.Commit();
  });
}

std::string LocalServer::DatabaseName(const std::string& name) {
  const auto record = AsServerErrors(instance_, [&] {
    SqliteTransaction transaction(catalogue_.Sql(), SqliteTransaction::Kind::kRead);
    return catalogue_.FindDatabase(name);
  });
  if (!record) throw errors::NoSuchDatabase(name).AsGivenBy(identity_.MajorVersion(), 1);
  return record->name;
}

void LocalServer::Use(const std::string& database) {
  // The lookup throws before the assignment, so an unknown name leaves the current database as it
  // was.
  database_ = DatabaseName(database);
}

BatchReply LocalServer::RunBatch(const std::string& batch, const platform::Parameters& parameters,
                                 MessageSink sink, std::function<bool()> cancelled) {
  BatchReply reply;
  std::vector<BatchStatement> statements;
  try {
    // The whole batch is read before its first statement runs, so a syntax error at the end
    // prevents the statements ahead of it too.
    statements = ParseBatch(Tokenize(batch, parameters));
  } catch (const UnreadableBatch& unreadable) {
    StatementOutcome failed;
    failed.line = unreadable.line;
    failed.error = unreadable.error.AsGivenBy(identity_.MajorVersion(), unreadable.line);
    reply.statements.push_back(std::move(failed));
    return reply;
  } catch (const ServerError& error) {
    StatementOutcome failed;
    failed.error = error.AsGivenBy(identity_.MajorVersion(), 1);
    reply.statements.push_back(std::move(failed));
    return reply;
  }
  // What each IF found; none for an IF that did not run.
  std::vector<std::optional<bool>> held(statements.size());
  for (std::size_t i = 0; i < statements.size(); ++i) {
    const BatchStatement& statement = statements[i];
    // An empty optional differs from both true and false. If the IF at index 0 finds rows, held[0]
    // is true: statements guarded with true run and those guarded with false are skipped. If that
    // IF failed or was skipped itself, both branches are skipped, nested IFs included.
    if (statement.guard && held[statement.guard->condition] != statement.guard->when) continue;
    // An IF adds an outcome to the reply only when its test fails with an error; otherwise its
    // rows serve just to decide held[i].
    if (std::holds_alternative<IfStatement>(statement.statement)) {
      StatementOutcome outcome = RunStatement(statement, sink, cancelled);
      if (outcome.error) {
        reply.statements.push_back(std::move(outcome));
      } else {
        held[i] = !outcome.reply.rows.rows.empty();
      }
      continue;
    }
    reply.statements.push_back(RunStatement(statement, sink, cancelled));
  }
  return reply;
}

StatementOutcome LocalServer::RunStatement(const BatchStatement& statement, const MessageSink& sink,
                                           const std::function<bool()>& cancelled) {
  StatementOutcome outcome;
  outcome.line = statement.line;
  outcome.reply.sink = sink;
  outcome.reply.cancelled = cancelled;
  // Both flags are set before Execute, which reads query for FMTONLY, and so that a failed
  // statement still carries them.
  outcome.procedure = std::holds_alternative<ProcedureCall>(statement.statement);
  outcome.query = std::holds_alternative<SelectStatement>(statement.statement) ||
                  std::holds_alternative<ListDatabasesStatement>(statement.statement);
  // Only a ServerError becomes an outcome. Any other exception leaves RunBatch, ending the batch
  // and taking the outcomes gathered so far with it.
  try {
    Execute(statement, outcome);
  } catch (const ServerError& error) {
    outcome.error = error.AsGivenBy(identity_.MajorVersion(), statement.line);
    // Rows collected before the failure are withheld, while the messages already in the reply
    // stay.
    outcome.reply.hasRows = false;
  }
  return outcome;
}

void LocalServer::Execute(const BatchStatement& batchStatement, StatementOutcome& outcome) {
  const SqlStatement& statement = batchStatement.statement;
  ServerReply& reply = outcome.reply;
  const int major = identity_.MajorVersion();
  // Must come before the FMTONLY return below, or SET FMTONLY OFF could never take effect.
  if (IsSessionStatement(statement) && !std::holds_alternative<SelectStatement>(statement)) {
    RunSessionStatement(batchStatement, reply);
    return;
  }
  // Under SET FMTONLY ON nothing runs: queries give their columns alone.
  if (metadataOnly_ && !outcome.query) return;
  AsServerErrors(instance_, [&] { RefuseWhatTheVersionLacks(instance_, statement); });
  // Checked before an implicit transaction begins, so a refused statement does not open one.
  if (auto refusal =
          RefusalInTransaction(statement, major, transactionCount_ > 0, implicitTransactions_)) {
    throw *refusal;
  }
  // The transaction begun here stays open if the statement then fails; it ends with a commit, a
  // rollback or the connection.
  if (implicitTransactions_ && transactionCount_ == 0 &&
      BeginsImplicitTransaction(statement, major)) {
    Begin(reply);
  }
  // The write transaction is taken at the first statement that changes the catalogue, not at
  // BEGIN, and later ones share it, across batches too. It works on the connection of catalogue_,
  // so held_ must stay declared after it and be destroyed first.
  if (transactionCount_ > 0 && ChangesCatalogueOnly(statement) && !held_) {
    AsServerErrors(instance_,
                   [&] { held_.emplace(catalogue_.Sql(), SqliteTransaction::Kind::kWrite); });
  }
  if (const auto* select = std::get_if<SelectStatement>(&statement)) {
    // Built after the implicit Begin above, so the count given to the query already includes that
    // transaction.
    const SessionFacts facts{instance_, identity_, database_, login_, spid_, transactionCount_};
    AsServerErrors(instance_,
                   [&] { RunSelect(catalogue_, facts, select->query, metadataOnly_, reply); });
    return;
  }
  if (const auto* test = std::get_if<IfStatement>(&statement)) {
    const SessionFacts facts{instance_, identity_, database_, login_, spid_, transactionCount_};
    // The false is exact: an IF is not flagged as a query, so under FMTONLY Execute has returned
    // before this point.
    AsServerErrors(instance_, [&] { RunSelect(catalogue_, facts, test->test, false, reply); });
    return;
  }
  const StatementContext context{catalogue_, instance_, database_, reply};
  // The conversion sits inside this try so that catalogue and file failures also get the
  // statement's closing message. A statement without one rethrows the error unchanged.
  try {
    AsServerErrors(instance_, [&] { Dispatch(context, statement); });
  } catch (const ServerError& error) {
    const auto ending = EndingOf(statement);
    if (!ending) throw;
    throw error.FollowedBy(*ending);
  }
  // Reached under FMTONLY only by the database list, the one query that goes through Dispatch; its
  // columns remain and its rows go.
  if (metadataOnly_) reply.rows.rows.clear();
  if (reply.hasRows && reply.types.empty()) reply.types = TypesOfNamedColumns(reply.rows.columns);
}

void LocalServer::RunSessionStatement(const BatchStatement& batchStatement, ServerReply& reply) {
  const SqlStatement& statement = batchStatement.statement;
  if (const auto* use = std::get_if<UseStatement>(&statement)) {
    // Copied first, because Use overwrites database_ and the client is told both names.
    const std::string previous = database_;
    Use(use->database);
    reply.databaseChange = {previous, database_};
    reply.Inform({5701, 0, 1, "Changed database context to '" + database_ + "'."});
    return;
  }
  if (const auto* set = std::get_if<SetStatement>(&statement)) {
    // One SET may name several options that share a single value: FMTONLY and
    // IMPLICIT_TRANSACTIONS with ON switch both on. Other options are accepted without effect, and
    // their value is not checked.
    std::vector<std::string> options = set->others;
    options.push_back(set->option);
    for (const std::string& option : options) {
      if (option == "IMPLICIT_TRANSACTIONS") implicitTransactions_ = IsOn(*set);
      if (option == "FMTONLY") metadataOnly_ = IsOn(*set);
    }
    return;
  }
  // Under FMTONLY the transaction count stays put, and a COMMIT with nothing open raises no error.
  // USE and SET above still act.
  if (metadataOnly_) return;
  switch (std::get<TransactionStatement>(statement).kind) {
    case TransactionStatement::Kind::kBegin:
      // With implicit transactions on, an outer BEGIN counts twice: 0 becomes 2, so two COMMITs
      // are needed to end it.
      if (implicitTransactions_ && transactionCount_ == 0) Begin(reply);
      Begin(reply);
      return;
    case TransactionStatement::Kind::kCommit:
      Commit(reply);
      return;
    case TransactionStatement::Kind::kRollback:
      Rollback(reply);
      return;
  }
}

void LocalServer::Begin(ServerReply& reply) {
  // Only the step from 0 to 1 is a real beginning with a new descriptor, the first being 1; nested
  // ones just raise the count.
  if (transactionCount_++ == 0) {
    reply.transactionChanges.push_back({TransactionChange::Kind::kBegun, ++lastDescriptor_});
  }
}

void LocalServer::Commit(ServerReply& reply) {
  if (transactionCount_ == 0) {
    throw ServerError(3902, 16, 1,
                      "The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.");
  }
  // An inner COMMIT only lowers the count, 2 to 1 for instance; nothing is written or reported
  // until it reaches 0.
  if (--transactionCount_ > 0) return;
  // held_ is empty when no statement in the transaction changed the catalogue. The commit is
  // reported to the client only after the catalogue's own has succeeded.
  if (held_) {
    AsServerErrors(instance_, [&] { held_->Commit(); });
    held_.reset();
  }
  reply.transactionChanges.push_back({TransactionChange::Kind::kCommitted, lastDescriptor_});
}

void LocalServer::Rollback(ServerReply& reply) {
  if (transactionCount_ == 0) {
    throw ServerError(3903, 16, 1,
                      "The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.");
  }
  // A rollback ends all nesting levels at once, unlike a commit.
  transactionCount_ = 0;
  // Destroying the transaction without a commit is what undoes the catalogue changes.
  held_.reset();
  reply.transactionChanges.push_back({TransactionChange::Kind::kRolledBack, lastDescriptor_});
}

ServerReply LocalServer::BeginTransaction() {
  ServerReply reply;
  Begin(reply);
  return reply;
}

ServerReply LocalServer::CommitTransaction(bool beginAnother) {
  ServerReply reply;
  // This request ends the whole transaction whatever its depth: 3 is cut to 1, and Commit takes it
  // to 0. A count of 0 is left alone so that Commit raises 3902.
  if (transactionCount_ > 1) transactionCount_ = 1;
  Commit(reply);
  // The reply then lists the commit first and the new beginning, with its own descriptor, second.
  if (beginAnother) Begin(reply);
  return reply;
}

ServerReply LocalServer::RollbackTransaction(bool beginAnother) {
  ServerReply reply;
  Rollback(reply);
  // Not reached when nothing was open, since Rollback throws 3903 first.
  if (beginAnother) Begin(reply);
  return reply;
}

ServerReply LocalServer::Run(const std::string& statement, const platform::Parameters& parameters,
                             const std::string& currentDatabase, MessageSink sink,
                             std::function<bool()> cancelled) {
  // Taken as given, without the lookup that Use makes; a USE inside the batch changes it again and
  // lasts after the call.
  database_ = currentDatabase;
  BatchReply batch = RunBatch(statement, parameters, std::move(sink), std::move(cancelled));
  ServerReply reply;
  for (StatementOutcome& outcome : batch.statements) {
    // The whole batch has run by now, so statements after the failed one have had their effect
    // even though the caller gets only the error.
    if (outcome.error) throw *outcome.error;
    for (ServerMessage& message : outcome.reply.messages) reply.messages.push_back(message);
    if (outcome.reply.hasRows) {
      reply.hasRows = true;
      // Each result replaces the one before; a later statement without rows leaves the last result
      // in place.
      reply.rows = std::move(outcome.reply.rows);
      reply.types = std::move(outcome.reply.types);
    }
  }
  return reply;
}

}  // namespace platform::local
