// SPDX-License-Identifier: MIT
#include "platform/local/engine/local_server.h"

#include <optional>
#include <type_traits>
#include <variant>

#include "platform/local/engine/backup_statements.h"
#include "platform/local/engine/database_statements.h"
#include "platform/local/engine/procedure_call.h"
#include "platform/local/engine/security_procedures.h"
#include "platform/local/engine/server_facts.h"
#include "platform/local/engine/sql_statement.h"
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
  try {
    return action();
  } catch (const SqliteError& error) {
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
    const bool denied = error.code() == std::errc::read_only_file_system ||
                        error.code() == std::errc::permission_denied;
    const FileFailure failure(denied ? FileFailure::Kind::kDenied : FileFailure::Kind::kOther,
                              error.code().value(), error.code().message(), error.path1());
    if (denied) throw errors::CannotOpenFile(failure);
    throw errors::OperatingSystemError(failure);
  }
}

std::filesystem::path Absolute(const std::filesystem::path& folder) {
  return std::filesystem::absolute(folder).lexically_normal();
}

void Dispatch(const StatementContext& context, const SqlStatement& statement) {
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
        } else if constexpr (std::is_same_v<Parsed, IfAbsentStatement>) {
          if (IsAbsent(context, parsed)) RunProcedure(context, parsed.call);
        } else {
          RunProcedure(context, parsed);
        }
      },
      statement);
}

// What the server adds after the cause when a backup or restore statement fails.
std::optional<ServerError> EndingOf(const SqlStatement& statement) {
  if (const auto* backup = std::get_if<BackupStatement>(&statement)) {
    return errors::TerminatedAbnormally(backup->log ? "BACKUP LOG" : "BACKUP DATABASE");
  }
  if (std::holds_alternative<RestoreStatement>(statement)) {
    return errors::TerminatedAbnormally("RESTORE DATABASE");
  }
  if (std::holds_alternative<VerifyStatement>(statement)) {
    return errors::TerminatedAbnormally("VERIFY DATABASE");
  }
  if (std::holds_alternative<FileListStatement>(statement)) {
    return errors::TerminatedAbnormally("RESTORE FILELIST");
  }
  if (std::holds_alternative<HeaderOnlyStatement>(statement)) {
    return errors::TerminatedAbnormally("RESTORE HEADERONLY");
  }
  return std::nullopt;
}

// SQL Server 2000 knows neither CHECKSUM nor the MOVE clause of RESTORE VERIFYONLY.
void RefuseWhatTheVersionLacks(const std::filesystem::path& instance,
                               const SqlStatement& statement) {
  const auto* verify = std::get_if<VerifyStatement>(&statement);
  const auto* backup = std::get_if<BackupStatement>(&statement);
  const bool asks =
      (verify && (verify->checksum || !verify->moves.empty())) || (backup && backup->checksum);
  if (!asks || !PlaysSqlServer2000(instance)) return;
  if (backup) throw errors::UnknownOption("CHECKSUM", "BACKUP");
  if (!verify->moves.empty()) throw errors::SyntaxNear("MOVE");
  throw errors::UnknownOption("CHECKSUM", "RESTORE");
}

}  // namespace

LocalServer::LocalServer(const std::filesystem::path& instance, std::chrono::milliseconds lockWait)
    : instance_(Absolute(instance)),
      catalogue_(
          AsServerErrors(instance_, [this, lockWait] { return Catalogue(instance_, lockWait); })) {}

std::string LocalServer::CheckLogin(const std::string& login, const std::string& password) {
  const auto record = AsServerErrors(instance_, [&] {
    SqliteTransaction transaction(catalogue_.Sql(), SqliteTransaction::Kind::kRead);
    return catalogue_.FindLogin(login);
  });
  if (!record || !record->passwordHash || !PasswordMatches(*record->passwordHash, password)) {
    throw errors::LoginFailed(login);
  }
  if (IsOutdatedHash(*record->passwordHash)) ReplaceOutdatedHash(record->name, password);
  return record->defaultDatabase;
}

// An older instance's slow hash costs every later login its price: the first login that proves
// the password stores the cheap one instead.
void LocalServer::ReplaceOutdatedHash(const std::string& login, const std::string& password) {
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
  if (!record) throw errors::NoSuchDatabase(name);
  return record->name;
}

ServerReply LocalServer::Run(const std::string& statement, const platform::Parameters& parameters,
                             const std::string& currentDatabase, MessageSink sink,
                             std::function<bool()> cancelled) {
  if (auto fact = AnswerServerFact(instance_, statement)) return *fact;
  const SqlStatement parsed = ParseStatement(Tokenize(statement, parameters));
  AsServerErrors(instance_, [&] { RefuseWhatTheVersionLacks(instance_, parsed); });
  ServerReply reply;
  reply.sink = std::move(sink);
  reply.cancelled = std::move(cancelled);
  const StatementContext context{catalogue_, instance_, currentDatabase, reply};
  try {
    AsServerErrors(instance_, [&] { Dispatch(context, parsed); });
  } catch (const ServerError& error) {
    const auto ending = EndingOf(parsed);
    if (!ending) throw;
    throw error.FollowedBy(*ending);
  }
  return reply;
}

}  // namespace platform::local
