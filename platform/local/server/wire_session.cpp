// SPDX-License-Identifier: MIT
#include "platform/local/server/wire_session.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

#include "common/text.h"
#include "platform/local/engine/local_server.h"
#include "platform/local/server/driver_procedures.h"
#include "platform/local/server/result_columns.h"
#include "platform/local/storage/server_error.h"
#include "platform/local/storage/server_identity.h"
#include "platform/local/tds/tds_login.h"
#include "platform/local/tds/tds_packet.h"
#include "platform/local/tds/tds_rpc.h"
#include "platform/local/tds/tds_tokens.h"
#include "platform/local/tds/tds_transaction.h"

namespace platform::local {
namespace {

using tds::Bytes;
using tds::DoneToken;
using tds::PacketType;
using tds::TokenWriter;

constexpr std::size_t kLargestLogin = 64 * 1024;
constexpr std::size_t kDefaultPacketSize = 4096;
constexpr std::size_t kSmallestPacketSize = 512;
constexpr int kProcedureFailed = 1;

// A login refused: the client has been told; the log line says why.
struct LoginRefused {
  std::string reason;
};

tds::ServerMessage MessageOf(const ServerError& error, const std::string& server) {
  return {error.Number(), error.State(), error.Level(), error.what(), server, "", 1};
}

tds::ServerMessage MessageOf(const ServerMessage& message, const std::string& server) {
  return {message.number, message.state, message.level, message.text, server, "", message.line};
}

// The text of a SQL batch, after ALL_HEADERS.
std::string BatchText(const Bytes& payload, int level) {
  const std::size_t start = tds::RequestDataStart(payload, level);
  tds::ByteReader reader(payload.data() + start, payload.size() - start);
  return reader.Ucs2(reader.Remaining() / 2);
}

class Session {
 public:
  Session(const net::Socket& socket, const net::Peer& peer, const SessionSettings& settings,
          int spid)
      : socket_(socket), peer_(peer), settings_(settings), spid_(spid) {}

  std::string Serve() {
    std::string outcome;
    try {
      LogIn();
      Converse();
    } catch (const LoginRefused& refused) {
      outcome = "recusada: " + refused.reason;
    } catch (const tds::ProtocolError& error) {
      outcome = "fechada: entrada inválida: " + std::string(error.what());
    } catch (const net::PeerGone& gone) {
      outcome = "encerrada: " + std::string(gone.what());
    } catch (const std::exception& error) {
      outcome = "fechada: " + std::string(error.what());
    }
    std::string line = "conexão de " + peer_.Text();
    if (!login_.empty()) line += ", login '" + login_ + "'";
    line += ": " + outcome;
    if (requests_ > 0) line += " (pedidos: " + std::to_string(requests_) + ")";
    return line;
  }

 private:
  tds::Message Read(bool waitForever) {
    bool first = true;
    return tds::ReadMessage(
        [&](std::uint8_t* data, std::size_t size) {
          net::ReceiveExactly(socket_, data, size, DeadlineOfRead(first && waitForever));
          first = false;
        },
        loggedIn_ ? settings_.largestRequest : kLargestLogin);
  }

  // The whole login has one deadline, so a client trickling bytes cannot hold a connection;
  // after it each part of a packet has the same time.
  net::Deadline DeadlineOfRead(bool waitForever) const {
    if (!loggedIn_) return loginDeadline_;
    if (waitForever) return std::nullopt;
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(settings_.loginTimeoutMs);
  }

  void Send(const Bytes& payload) {
    for (const Bytes& packet :
         tds::SplitIntoPackets(PacketType::kTabularResult, payload, packetSize_)) {
      net::SendAll(socket_, packet.data(), packet.size());
    }
  }

  // Sends a reply packet by packet; an ATTENTION arriving meanwhile ends it with DONE(ATTN).
  void SendReply(const Bytes& payload) {
    const std::vector<Bytes> packets =
        tds::SplitIntoPackets(PacketType::kTabularResult, payload, packetSize_);
    std::uint8_t number = 1;
    for (const Bytes& packet : packets) {
      if (AttentionArrived()) {
        TokenWriter done(level_);
        done.Done(DoneToken::kDone, tds::kDoneAttention, 0, 0);
        Bytes last = tds::SplitIntoPackets(PacketType::kTabularResult, done.Take(), packetSize_)[0];
        last[6] = number;
        net::SendAll(socket_, last.data(), last.size());
        return;
      }
      net::SendAll(socket_, packet.data(), packet.size());
      ++number;
    }
  }

  bool AttentionArrived() {
    if (pending_ || !net::WaitReadable({&socket_}, 0)) return false;
    tds::Message message = Read(false);
    if (message.type == static_cast<std::uint8_t>(PacketType::kAttention)) return true;
    pending_ = std::move(message);
    return false;
  }

  void LogIn() {
    loginDeadline_ =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(settings_.loginTimeoutMs);
    tds::Message message = Read(false);
    if (message.type == static_cast<std::uint8_t>(PacketType::kPreLogin)) {
      const tds::PreLoginRequest request = tds::ParsePreLogin(message.payload);
      identity_ = ReadServerIdentity(settings_.instance);
      Send(tds::PreLoginAnswer(identity_.productVersion));
      if (request.DemandsEncryption()) {
        throw LoginRefused{"o cliente exige criptografia, que este servidor não oferece"};
      }
      message = Read(false);
    } else {
      identity_ = ReadServerIdentity(settings_.instance);
    }
    if (message.type != static_cast<std::uint8_t>(PacketType::kLogin7)) {
      throw tds::ProtocolError("esperava LOGIN7, veio o tipo " + std::to_string(message.type));
    }
    const tds::Login7 login = tds::ParseLogin7(message.payload);
    serverName_ = ServerNameOf(identity_);
    const std::uint32_t version =
        tds::NegotiatedVersion(login.tdsVersion, identity_.MajorVersion());
    if (version == 0) throw LoginRefused{"versão do protocolo anterior a 7.1"};
    level_ = tds::Level(version);
    clientLevel_ = std::min(tds::Level(login.tdsVersion), 0x74);
    login_ = login.integrated ? "(integrado)" : login.userName;
    Authenticate(login);
    AcknowledgeLogin(login, version);
    loggedIn_ = true;
  }

  [[noreturn]] void RefuseLogin(const ServerError& error, const std::string& reason) {
    TokenWriter tokens(clientLevel_);
    tokens.Error(MessageOf(error, serverName_));
    tokens.Done(DoneToken::kDone, tds::kDoneError, 0, 0);
    Send(tokens.Take());
    throw LoginRefused{reason};
  }

  void Authenticate(const tds::Login7& login) {
    if (login.integrated) {
      const bool sql2000 = identity_.MajorVersion() <= 8;
      RefuseLogin(
          ServerError(18452, 14, 1,
                      sql2000 ? "Login failed for user '(null)'. Reason: Not associated with a "
                                "trusted SQL Server connection."
                              : "Login failed. The login is from an untrusted domain and cannot "
                                "be used with Windows authentication."),
          "login integrado (18452)");
    }
    try {
      engine_ = std::make_unique<LocalServer>(settings_.instance);
      if (login.password.empty() && !settings_.allowEmptyPassword) {
        RefuseLogin(errors::LoginFailed(login.userName),
                    "senha vazia (18456; --allow-empty-password a aceita)");
      }
      const std::string defaultDatabase = engine_->CheckLogin(login.userName, login.password);
      engine_->SetProcessId(spid_);
      engine_->Use(OpenDatabase(login.database.empty() ? defaultDatabase : login.database));
    } catch (const ServerError& error) {
      RefuseLogin(error, "login falhou (" + std::to_string(error.Number()) + ")");
    }
  }

  std::string OpenDatabase(const std::string& requested) {
    try {
      return engine_->DatabaseName(requested);
    } catch (const ServerError&) {
      TokenWriter tokens(clientLevel_);
      tokens.Error(
          {4060, 1, 11,
           "Cannot open database \"" + requested + "\" requested by the login. The login failed.",
           serverName_, "", 1});
      tokens.Error(MessageOf(errors::LoginFailed(login_), serverName_));
      tokens.Done(DoneToken::kDone, tds::kDoneError, 0, 0);
      Send(tokens.Take());
      throw LoginRefused{"base de dados pedida não existe (4060)"};
    }
  }

  void AcknowledgeLogin(const tds::Login7& login, std::uint32_t version) {
    std::size_t asked = login.packetSize == 0 ? kDefaultPacketSize : login.packetSize;
    asked = std::max(kSmallestPacketSize, std::min(asked, tds::kLargestPacket));
    // Until LOGINACK names the version, the client reads in the one it asked for.
    TokenWriter before(clientLevel_);
    ChangeDatabase(before, "master");
    before.Collation();
    before.Environment(tds::EnvChange::kLanguage, "us_english", "");
    before.Info({5703, 1, 0, "Changed language setting to us_english.", serverName_, "", 1});
    before.LoginAck(version, identity_.productVersion);
    TokenWriter after(level_);
    after.Environment(tds::EnvChange::kPacketSize, std::to_string(asked),
                      std::to_string(packetSize_));
    after.Done(DoneToken::kDone, tds::kDoneFinal, 0, 0);
    Bytes reply = before.Take();
    const Bytes rest = after.Take();
    reply.insert(reply.end(), rest.begin(), rest.end());
    Send(reply);
    packetSize_ = asked;
  }

  void ChangeDatabase(TokenWriter& tokens, const std::string& previous) {
    const std::string& database = engine_->CurrentDatabase();
    tokens.Environment(tds::EnvChange::kDatabase, database, previous);
    tokens.Info(
        {5701, 2, 0, "Changed database context to '" + database + "'.", serverName_, "", 1});
  }

  void Converse() {
    while (true) {
      tds::Message message;
      if (pending_) {
        message = std::move(*pending_);
        pending_.reset();
      } else {
        message = Read(true);
      }
      ++requests_;
      switch (static_cast<PacketType>(message.type)) {
        case PacketType::kSqlBatch:
          SendReply(Batch(BatchText(message.payload, level_)));
          break;
        case PacketType::kRpc:
          SendReply(Rpc(message.payload));
          break;
        case PacketType::kTransactionManager:
          SendReply(TransactionManager(message.payload));
          break;
        case PacketType::kAttention: {
          TokenWriter tokens(level_);
          tokens.Done(DoneToken::kDone, tds::kDoneAttention, 0, 0);
          Send(tokens.Take());
          break;
        }
        default:
          throw tds::ProtocolError("pedido de tipo " + std::to_string(message.type) +
                                   " não suportado");
      }
    }
  }

  Bytes Batch(const std::string& text) {
    TokenWriter tokens(level_);
    Statements(tokens, engine_->RunBatch(text, {}), DoneToken::kDone, true, true);
    return tokens.Take();
  }

  // Writes each statement's messages, rows and DONE, the last one final when `last`; an EXEC of
  // a batch (not one inside an RPC, whose own status ends it) gets its return status and
  // DONEPROC, as the engine classed it. Returns false when one failed.
  bool Statements(TokenWriter& tokens, const BatchReply& batch, DoneToken done, bool last,
                  bool procedures) {
    bool ok = true;
    if (batch.statements.empty()) tokens.Done(done, last ? 0 : tds::kDoneMore, 0, 0);
    for (std::size_t i = 0; i < batch.statements.size(); ++i) {
      const StatementOutcome& outcome = batch.statements[i];
      const bool final = last && i + 1 == batch.statements.size();
      const bool procedure = procedures && outcome.procedure;
      ok =
          Statement(tokens, outcome, procedure, procedure ? DoneToken::kDoneInProc : done, final) &&
          ok;
    }
    return ok;
  }

  bool Statement(TokenWriter& tokens, const StatementOutcome& outcome, bool procedure,
                 DoneToken done, bool final) {
    const ServerReply& reply = outcome.reply;
    if (reply.databaseChange) {
      tokens.Environment(tds::EnvChange::kDatabase, reply.databaseChange->second,
                         reply.databaseChange->first);
    }
    Transactions(tokens, reply);
    for (const ServerMessage& message : reply.messages) {
      tokens.Info(MessageOf(message, serverName_));
    }
    if (outcome.error) {
      for (const ServerMessage& message : outcome.error->Messages()) {
        tokens.Error(MessageOf(message, serverName_));
      }
    }
    const bool more = !final || procedure;
    std::uint16_t status = more ? tds::kDoneMore : 0;
    if (outcome.error) status |= tds::kDoneError;
    std::uint16_t command = 0;
    std::uint64_t count = 0;
    if (reply.hasRows) {
      const std::vector<tds::Column> columns = tds::ResultColumns(reply.rows.columns, reply.types);
      tokens.ColumnMetadata(columns);
      for (const auto& row : reply.rows.rows) tokens.Row(columns, row);
      status |= tds::kDoneCount;
      command = tds::kSelectCommand;
      count = reply.rows.rows.size();
    }
    tokens.Done(done, status, command, count);
    if (procedure) {
      tokens.ReturnStatus(outcome.error ? kProcedureFailed : 0);
      tokens.Done(DoneToken::kDoneProc,
                  static_cast<std::uint16_t>((outcome.error ? tds::kDoneError : 0) |
                                             (final ? 0 : tds::kDoneMore)),
                  tds::kExecuteCommand, 0);
    }
    return !outcome.error;
  }

  // The transaction's changes, which clients of 7.2 and later follow by descriptor.
  void Transactions(TokenWriter& tokens, const ServerReply& reply) const {
    if (level_ < 0x72) return;
    for (const TransactionChange& change : reply.transactionChanges) {
      const tds::EnvChange type = change.kind == TransactionChange::Kind::kBegun
                                      ? tds::EnvChange::kBeginTransaction
                                  : change.kind == TransactionChange::Kind::kCommitted
                                      ? tds::EnvChange::kCommitTransaction
                                      : tds::EnvChange::kRollbackTransaction;
      tokens.TransactionEnvironment(type, change.descriptor);
    }
  }

  Bytes TransactionManager(const Bytes& payload) {
    const tds::TransactionRequest request =
        tds::ParseTransactionRequest(payload, tds::RequestDataStart(payload, level_));
    TokenWriter tokens(level_);
    try {
      ServerReply reply;
      switch (request.kind) {
        case tds::TransactionRequest::Kind::kBegin:
          reply = engine_->BeginTransaction();
          break;
        case tds::TransactionRequest::Kind::kCommit:
          reply = engine_->CommitTransaction(request.beginAnother);
          break;
        case tds::TransactionRequest::Kind::kRollback:
          reply = engine_->RollbackTransaction(request.beginAnother);
          break;
        case tds::TransactionRequest::Kind::kOther:
          // No coordinator of distributed transactions runs beside the stand-in.
          throw ServerError(8501, 16, 3, "MSDTC on server '" + serverName_ + "' is unavailable.");
      }
      Transactions(tokens, reply);
      tokens.Done(DoneToken::kDone, 0, 0, 0);
    } catch (const ServerError& error) {
      tokens.Error(MessageOf(error, serverName_));
      tokens.Done(DoneToken::kDone, tds::kDoneError, 0, 0);
    }
    return tokens.Take();
  }

  Bytes Rpc(const Bytes& payload) {
    const std::vector<tds::RpcCall> calls =
        tds::ParseRpcRequest(payload, tds::RequestDataStart(payload, level_));
    TokenWriter tokens(level_);
    for (std::size_t i = 0; i < calls.size(); ++i) Call(tokens, calls[i], i + 1 == calls.size());
    return tokens.Take();
  }

  void Call(TokenWriter& tokens, const tds::RpcCall& call, bool last) {
    std::optional<int> handle;
    bool ok = true;
    try {
      const tds::CallPlan plan = tds::PlanCall(call, prepared_);
      handle = plan.handle;
      if (plan.statement) {
        ok = Statements(tokens, engine_->RunBatch(plan.statement->text, plan.statement->parameters),
                        DoneToken::kDoneInProc, false, false);
      }
    } catch (const ServerError& error) {
      tokens.Error(MessageOf(error, serverName_));
      ok = false;
    }
    tokens.ReturnStatus(ok ? 0 : kProcedureFailed);
    if (handle) {
      tokens.ReturnValue(0, call.parameters.empty() ? "" : call.parameters[0].name, *handle);
    }
    const std::uint16_t status =
        static_cast<std::uint16_t>((ok ? 0 : tds::kDoneError) | (last ? 0 : tds::kDoneMore));
    tokens.Done(DoneToken::kDoneProc, status, tds::kExecuteCommand, 0);
  }

  const net::Socket& socket_;
  net::Peer peer_;
  const SessionSettings& settings_;
  int spid_;
  ServerIdentity identity_;
  std::string serverName_;
  std::unique_ptr<LocalServer> engine_;
  std::string login_;
  int level_ = 0x74;
  int clientLevel_ = 0x74;
  std::size_t packetSize_ = kDefaultPacketSize;
  bool loggedIn_ = false;
  net::Deadline loginDeadline_;
  std::size_t requests_ = 0;
  std::optional<tds::Message> pending_;
  tds::PreparedStatements prepared_;
};

}  // namespace

std::string ServeConnection(const net::Socket& socket, const net::Peer& peer,
                            const SessionSettings& settings, int spid) {
  return Session(socket, peer, settings, spid).Serve();
}

}  // namespace platform::local
