// SPDX-License-Identifier: MIT
#include "platform/local/server/wire_session.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "common/text.h"
#include "platform/local/engine/local_server.h"
#include "platform/local/server/connection_ending.h"
#include "platform/local/server/driver_procedures.h"
#include "platform/local/server/log_text.h"
#include "platform/local/server/result_columns.h"
#include "platform/local/server/wire_transport.h"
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

// Carries one connection from its LOGIN7 to the log line that ends it. LogIn settles the version,
// checks the login in the engine and acknowledges it; Converse then answers requests one by one
// with token streams built by Batch, Rpc or TransactionManager. The conversation ends by an
// exception, which Outcome turns into the returned line. While the engine works or a long reply
// goes out, AttentionArrived looks at the input and leaves what it finds in attended_ or pending_
// for SendReply and Converse. Tokens follow clientLevel_ until LOGINACK and level_ after it.
constexpr std::size_t kDefaultPacketSize = 4096;
constexpr std::size_t kSmallestPacketSize = 512;
// The most bytes of a reply written at once; an ATTENTION is looked for between writes.
constexpr std::size_t kLargestWrite = 64 * 1024;
// The return status of a procedure or RPC call that failed; one that worked returns 0.
constexpr int kProcedureFailed = 1;
// The server's own message for what it does not do (not a number the real server uses).
constexpr int kStandInMessage = 50000;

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
  // Counts whole two-byte units, so an odd last byte is left out: 7 bytes are read as 3 units.
  return reader.Ucs2(reader.Remaining() / 2);
}

// The message a client gets when the server is full, in its version's words.
ServerError ConnectionsExhausted(int majorVersion, std::size_t largest) {
  const std::string count = std::to_string(largest);
  if (majorVersion <= 8) {
    return ServerError(17809, 20, 1,
                       "Unable to connect. The maximum number of '" + count +
                           "' configured user connections are already connected. System "
                           "Administrator can configure to a higher value with sp_configure.");
  }
  return ServerError(17809, 20, 1,
                     "Could not connect because the maximum number of '" + count +
                         "' user connections has already been reached. The system administrator "
                         "can use sp_configure to increase the maximum value. The connection has "
                         "been closed.");
}

// The level the client reads the tokens before LOGINACK in: the one it asked for.
int ClientLevel(const tds::Login7& login) {
  // A client asking for a higher level is answered at 0x74, the highest one written here.
  return std::min(tds::Level(login.tdsVersion), 0x74);
}

// Serves one connection once, through either Serve or Refuse. It keeps a reference to the
// settings, which must outlive it, and a throttle pointer that is null when the connection is only
// being refused.
class Session {
 public:
  Session(Arrival arrival, const SessionSettings& settings, int spid, LoginThrottle* throttle)
      : socket_(arrival.socket),
        transport_(*socket_, std::move(arrival.tls)),
        peer_(arrival.peer),
        settings_(settings),
        spid_(spid),
        throttle_(throttle),
        identity_(arrival.identity),
        serverName_(ServerNameOf(identity_)),
        login7_(std::move(arrival.login7)),
        encryptedLogin_(arrival.encryptedLogin) {}

  std::string Serve() {
    // Converse loops until something throws, so the words for the ending come from the exception
    // even when the client simply leaves.
    return Outcome([&] {
      LogIn();
      Converse();
    });
  }

  // The login is parsed first so that the log can name the user and the error is written at a
  // level the client reads. No engine is opened and the password is not checked.
  std::string Refuse(std::size_t largest) {
    return Outcome([&] {
      const tds::Login7 login = tds::ParseLogin7(login7_);
      login_ = login.integrated ? "(integrado)" : login.userName;
      clientLevel_ = ClientLevel(login);
      RefuseLogin(ConnectionsExhausted(identity_.MajorVersion(), largest),
                  "o servidor já atende " + std::to_string(largest) + " conexões (17809)");
    });
  }

 private:
  // Runs the action and turns what it throws into the end of the line, so the thread that serves
  // the client still gets a string to log. An encrypted connection of login 'app' that made three
  // requests reads "conexão de ... (TLS), login 'app': ... (pedidos: 3)".
  template <typename Action>
  std::string Outcome(Action action) {
    std::string outcome;
    try {
      action();
    } catch (...) {
      outcome = LogWordsForEnding(std::current_exception());
    }
    std::string line = "conexão de " + peer_.Text();
    if (transport_.Encrypted() || encryptedLogin_) {
      line += transport_.Encrypted() ? " (TLS)" : " (TLS no login)";
    }
    if (!login_.empty()) line += ", login '" + login_ + "'";
    line += ": " + outcome;
    if (requests_ > 0) line += " (pedidos: " + std::to_string(requests_) + ")";
    // The login name is the client's own text, so the finished line is escaped as a whole before
    // it reaches the log.
    return EscapedForLog(line);
  }

  // With waitForever, only the first piece of a message gets the default Deadline, so the idle
  // time between requests is not held to the read timeout. Each later piece gets the timeout
  // counted anew from the moment it is asked for.
  tds::Message Read(bool waitForever) {
    bool first = true;
    return tds::ReadMessage(
        [&](std::uint8_t* data, std::size_t size) {
          transport_.Receive(data, size, first && waitForever ? net::Deadline() : ReadDeadline());
          first = false;
        },
        settings_.largestRequest);
  }

  net::Deadline ReadDeadline() const {
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(settings_.readTimeoutMs);
  }

  // The packet header has 16 bits for the SPID, hence the cast. The first number is passed in
  // because a long reply is sent in several writes that continue one message.
  tds::PacketMarks Marks(std::uint8_t firstNumber = 1) const {
    return {static_cast<std::uint16_t>(spid_), firstNumber};
  }

  // Packets go out in one write each: a reply in as few as the size of a write allows.
  void SendPackets(const Bytes& packets) {
    transport_.Send(
        packets.data(), packets.size(),
        std::chrono::steady_clock::now() + std::chrono::milliseconds(settings_.writeTimeoutMs));
  }

  // Sends the payload as one complete message numbered from 1, without looking for an attention.
  // Long replies go through SendReply instead.
  void Send(const Bytes& payload) {
    SendPackets(tds::JoinedPackets(PacketType::kTabularResult, payload, packetSize_, Marks()));
  }

  void SendAttentionDone() {
    TokenWriter done(level_);
    done.Done(DoneToken::kDone, tds::kDoneAttention, 0, 0);
    Send(done.Take());
  }

  // Sends a reply a write of packets at a time. An ATTENTION arriving meanwhile cuts it before
  // the next write: the token going on is finished, so the message ends whole, and the
  // DONE(ATTN) follows as a message of its own.
  void SendReply(const tds::TokenStream& reply) {
    // The attention came while the request was still running, so the reply is dropped whole and
    // only its DONE goes out. Clearing the flag first leaves the next request unaffected.
    if (attended_) {
      attended_ = false;
      return SendAttentionDone();
    }
    const std::size_t room = packetSize_ - tds::kHeaderSize;
    // Fills whole packets only. At 4096 bytes a packet, 65,536 / 4096 gives 16 packets, and with 8
    // header bytes in each a write carries 16 * 4088 = 65,408 bytes of tokens. The lower bound of
    // 1 keeps the loop moving should a packet be larger than a write.
    const std::size_t perWrite = room * std::max<std::size_t>(1, kLargestWrite / packetSize_);
    std::size_t at = 0;
    std::uint8_t number = 1;
    // The body runs at least once, so even an empty reply sends a message that ends.
    do {
      std::size_t to = std::min(at + perWrite, reply.bytes.size());
      // The first write goes out without a look at the input. From the second on, an attention
      // moves the end to that of the token under way, which may lie beyond the usual size of a
      // write.
      if (at > 0 && AttentionArrived()) to = reply.EndOfTokenAt(at);
      // A write short of the end is the message's end only when the attention cut it there.
      const bool ends = attended_ || to == reply.bytes.size();
      const Bytes packets = tds::JoinedPackets(PacketType::kTabularResult, reply.bytes, packetSize_,
                                               Marks(number), at, to, ends);
      // Rounds up to count a short last packet as one. Sixteen full packets starting at 1 make the
      // next number 17, and the cast wraps it after 255 because the header gives it one byte.
      number = static_cast<std::uint8_t>(number + (packets.size() + packetSize_ - 1) / packetSize_);
      SendPackets(packets);
      at = to;
    } while (at < reply.bytes.size() && !attended_);
    if (attended_) {
      attended_ = false;
      SendAttentionDone();
    }
  }

  // Reads what waits on the connection without blocking for it: an ATTENTION marks the request
  // attended; another request waits its turn.
  bool AttentionArrived() {
    if (attended_) return true;
    // pending_ has room for one message, so once a request is held nothing more is read until
    // Converse takes it.
    if (pending_ || !transport_.Readable()) return false;
    // Readable may be true when only part of a message has come, so the read timeout applies here
    // from the first piece on.
    tds::Message message = Read(false);
    if (message.type == static_cast<std::uint8_t>(PacketType::kAttention)) {
      attended_ = true;
      return true;
    }
    pending_ = std::move(message);
    return false;
  }

  void LogIn() {
    const tds::Login7 login = tds::ParseLogin7(login7_);
    login_ = login.integrated ? "(integrado)" : login.userName;
    // Set before anything can be refused, since RefuseLogin writes its tokens at this level.
    clientLevel_ = ClientLevel(login);
    const std::uint32_t version =
        tds::NegotiatedVersion(login.tdsVersion, identity_.MajorVersion());
    // Zero means that no version suits both sides. RefuseLogin throws, so level_ is only ever set
    // from a version that was agreed.
    if (version == 0) {
      RefuseLogin(ServerError(kStandInMessage, 20, 1,
                              "This server speaks TDS 7.1 and later; the client asked for an "
                              "older version. The connection has been closed."),
                  "versão do protocolo anterior a 7.1");
    }
    level_ = tds::Level(version);
    Authenticate(login);
    // Authenticate returns only when the password was accepted and the database opened, so a
    // refused login never counts as a success.
    if (throttle_) throttle_->Succeeded(login.userName);
    AcknowledgeLogin(login, version);
    loggedIn_ = true;
  }

  // Tells the client the error and throws the reason, which goes to the log alone. Callers can
  // rely on it not returning; LogIn and Authenticate use it to leave early.
  [[noreturn]] void RefuseLogin(const ServerError& error, const std::string& reason) {
    TokenWriter tokens(clientLevel_);
    tokens.Error(MessageOf(error, serverName_));
    tokens.Done(DoneToken::kDone, tds::kDoneError, 0, 0);
    Send(tokens.Take());
    throw ConnectionRefused{reason};
  }

  // A wrong name or password waits longer each time before it is told.
  [[noreturn]] void RefuseFailedLogin(const std::string& name, const ServerError& error,
                                      const std::string& reason) {
    // The wait holds only this connection's own thread, and it comes before the error is sent so
    // that the client cannot learn the result sooner.
    if (throttle_) std::this_thread::sleep_for(throttle_->Failed(name));
    RefuseLogin(error, reason);
  }

  void Authenticate(const tds::Login7& login) {
    // Refused before the engine is opened and without the throttle, because there is no name and
    // password to check.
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
      // Decided before CheckLogin, so an empty password is turned away whether or not it would
      // match, unless the settings allow it.
      if (login.password.empty() && !settings_.allowEmptyPassword) {
        RefuseFailedLogin(login.userName, errors::LoginFailed(login.userName),
                          "senha vazia (18456; --allow-empty-password a aceita)");
      }
      // CheckLogin also gives the login's default database, which is opened when the client names
      // none. Use comes last, so the engine has a current database only after both checks have
      // passed.
      const std::string defaultDatabase = engine_->CheckLogin(login.userName, login.password);
      engine_->SetProcessId(spid_);
      engine_->Use(OpenDatabase(login.database.empty() ? defaultDatabase : login.database));
    } catch (const ServerError& error) {
      // Takes every ServerError of the block, one raised while opening the instance included, so
      // that too is told as a failed login after the throttle's wait.
      RefuseFailedLogin(login.userName, error,
                        "login falhou (" + std::to_string(error.Number()) + ")");
    }
  }

  // Returns the name as the engine gives it for the one requested. A database that cannot be
  // opened is answered here and not by RefuseLogin, because the client gets two errors in one
  // message: 4060 and then the failed login.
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
      throw ConnectionRefused{"base de dados pedida não existe (4060)"};
    }
  }

  void AcknowledgeLogin(const tds::Login7& login, std::uint32_t version) {
    // Zero asks for the default of 4096, and other sizes are kept between 512 and kLargestPacket:
    // a request for 100 gets 512.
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
    // The two writers use different levels, but their bytes must reach the client as a single
    // message, so they are joined before sending.
    Bytes reply = before.Take();
    const Bytes rest = after.Take();
    reply.insert(reply.end(), rest.begin(), rest.end());
    Send(reply);
    // Changed only after the send: the acknowledgement still travels in packets of the old size,
    // and the announced size holds from the next message on.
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
      // A request that AttentionArrived read during the previous answer goes first, so requests
      // are served in the order they came.
      if (pending_) {
        message = std::move(*pending_);
        pending_.reset();
      } else {
        message = Read(true);
      }
      // Counts every message taken here, including abandoned ones and attentions that came with
      // nothing running.
      ++requests_;
      // A request its client abandoned while sending it is not run: one DONE answers it.
      if (message.ignored) {
        TokenWriter done(level_);
        done.Done(DoneToken::kDone, 0, 0, 0);
        Send(done.Take());
        continue;
      }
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
        case PacketType::kAttention:
          // Nothing is running at this point, but the client still waits for the DONE that
          // acknowledges its attention.
          SendAttentionDone();
          break;
        default:
          // Nothing in this loop catches it, so an unknown type of request ends the connection,
          // unlike an SQL error, which is answered.
          throw tds::ProtocolError("pedido de tipo " + std::to_string(message.type) +
                                   " não suportado");
      }
    }
  }

  tds::TokenStream Batch(const std::string& text) {
    TokenWriter tokens(level_);
    // A batch is the whole reply, so its last DONE is final, and an EXEC in it gets its own status
    // and DONEPROC.
    Statements(tokens, RunInEngine({text, {}}), DoneToken::kDone, true, true);
    return tokens.TakeStream();
  }

  // Runs a batch in the engine, which a client's ATTENTION stops at its next chunk of work: the
  // statement stopped then ends the batch, undone, and the client reads only the attention's
  // DONE. A marker without a value fails as the driver's would.
  BatchReply RunInEngine(const tds::BoundStatement& statement) {
    try {
      // The engine calls the function back as it works, and true tells it to stop. A request that
      // arrives meanwhile is put in pending_ and does not stop the batch.
      return engine_->RunBatch(statement.text, statement.parameters, {},
                               [this] { return AttentionArrived(); });
    } catch (const StatementCancelled&) {
      BatchReply stopped;
      // One blank outcome keeps the batch well formed. Its tokens are not sent, because the
      // callback has set attended_ and SendReply then answers with the attention's DONE.
      stopped.statements.emplace_back();
      return stopped;
    } catch (const ServerError& error) {
      return Failed(error);
    } catch (const platform::DatabaseError& error) {
      return Failed(ServerError(137, 15, 2, error.what()));
    }
  }

  // Wraps an error as a batch of one failed statement, so a failure of the whole run is written by
  // the same path as that of a single statement.
  static BatchReply Failed(const ServerError& error) {
    BatchReply batch;
    batch.statements.emplace_back().error = error;
    return batch;
  }

  // Writes each statement's messages, rows and DONE, the last one final when `last`; an EXEC of
  // a batch (not one inside an RPC, whose own status ends it) gets its return status and
  // DONEPROC, as the engine classed it. Returns false when one failed.
  bool Statements(TokenWriter& tokens, const BatchReply& batch, DoneToken done, bool last,
                  bool procedures) {
    bool ok = true;
    // A batch with no statements still gets a DONE, since the client waits for one to know that
    // its request is over.
    if (batch.statements.empty()) tokens.Done(done, last ? 0 : tds::kDoneMore, 0, 0);
    for (std::size_t i = 0; i < batch.statements.size(); ++i) {
      const StatementOutcome& outcome = batch.statements[i];
      // Of three statements only the third is final, and then only when last is set. An RPC passes
      // false, because its DONEPROC still follows.
      const bool final = last && i + 1 == batch.statements.size();
      const bool procedure = procedures && outcome.procedure;
      // Statement stands before the && so that it runs even after an earlier failure; the other
      // way round, the later results would be missing from the reply.
      ok =
          Statement(tokens, outcome, procedure, procedure ? DoneToken::kDoneInProc : done, final) &&
          ok;
    }
    return ok;
  }

  // Writes the changes of database and transaction first, then messages and errors, then the rows
  // and the DONE that closes them. An error does not cut this short: it marks the DONE and makes
  // the result false.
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
    // A procedure's last DONE also says that more follows, because its return status and DONEPROC
    // come after it.
    const bool more = !final || procedure;
    std::uint16_t status = more ? tds::kDoneMore : 0;
    if (outcome.error) status |= tds::kDoneError;
    std::uint16_t command = 0;
    std::uint64_t count = 0;
    if (reply.hasRows) {
      const std::vector<tds::Column> columns = tds::ResultColumns(reply.rows.columns, reply.types);
      tokens.ColumnMetadata(columns);
      // Asked once for the whole result, so rows without a binary column are written directly and
      // not passed through WireRow.
      const bool binary = tds::HasBinaryColumn(reply.types);
      for (const auto& row : reply.rows.rows) {
        if (binary) {
          tokens.Row(columns, tds::WireRow(reply.types, row));
        } else {
          tokens.Row(columns, row);
        }
      }
      // The flag tells the client that the count is meaningful. A SELECT that finds nothing thus
      // reports 0 rows, while a statement without a result set reports no count.
      status |= tds::kDoneCount;
      command = tds::kSelectCommand;
      count = reply.rows.rows.size();
    }
    tokens.Done(done, status, command, count);
    if (procedure) {
      tokens.ReturnStatus(outcome.error ? kProcedureFailed : 0);
      // Closes the EXEC as a whole and so repeats the error mark. Here kDoneMore depends on final
      // alone, since nothing of this statement is left to send.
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
      // A change that is neither begun nor committed is sent as a rollback.
      const tds::EnvChange type = change.kind == TransactionChange::Kind::kBegun
                                      ? tds::EnvChange::kBeginTransaction
                                  : change.kind == TransactionChange::Kind::kCommitted
                                      ? tds::EnvChange::kCommitTransaction
                                      : tds::EnvChange::kRollbackTransaction;
      tokens.TransactionEnvironment(type, change.descriptor);
    }
  }

  // An error of the engine is answered with an error and a DONE, and the connection goes on. The
  // payload is parsed outside the try, so one that cannot be parsed ends the connection.
  tds::TokenStream TransactionManager(const Bytes& payload) {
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
      // A commit or rollback that begins another transaction may report several changes, which are
      // written in the order the engine lists them.
      Transactions(tokens, reply);
      tokens.Done(DoneToken::kDone, 0, 0, 0);
    } catch (const ServerError& error) {
      tokens.Error(MessageOf(error, serverName_));
      tokens.Done(DoneToken::kDone, tds::kDoneError, 0, 0);
    }
    return tokens.TakeStream();
  }

  tds::TokenStream Rpc(const Bytes& payload) {
    const std::vector<tds::RpcCall> calls =
        tds::ParseRpcRequest(payload, tds::RequestDataStart(payload, level_));
    TokenWriter tokens(level_);
    // All the calls of a request share one reply. Only the last call's DONEPROC lacks kDoneMore,
    // which is how the client knows where the reply ends.
    for (std::size_t i = 0; i < calls.size(); ++i) Call(tokens, calls[i], i + 1 == calls.size());
    return tokens.TakeStream();
  }

  // A parameter of a type the engine's statements do not take is refused as the server refuses
  // a type it cannot convert; the connection goes on.
  static void RefuseUntakenTypes(const tds::RpcCall& call) {
    for (const tds::RpcParameter& parameter : call.parameters) {
      if (!parameter.untakenType.empty()) {
        throw ServerError(
            206, 16, 2,
            "Operand type clash: " + parameter.untakenType + " is incompatible with nvarchar");
      }
    }
  }

  // Each call ends with a return status, the handle if there is one, and a DONEPROC, whether it
  // worked or not. A ServerError stops this call only, and Rpc goes on with the next.
  void Call(TokenWriter& tokens, const tds::RpcCall& call, bool last) {
    std::optional<int> handle;
    bool ok = true;
    try {
      RefuseUntakenTypes(call);
      const tds::CallPlan plan = tds::PlanCall(call, prepared_);
      // Taken before the statement runs, so the client gets its handle back even when the
      // statement then fails. A plan may also hold no statement, and then nothing is run.
      handle = plan.handle;
      if (plan.statement) {
        // Neither last nor procedures is set: every statement announces more to come, and the
        // DONEPROC below closes the call once for all of them.
        ok = Statements(tokens, RunInEngine(*plan.statement), DoneToken::kDoneInProc, false, false);
      }
    } catch (const ServerError& error) {
      tokens.Error(MessageOf(error, serverName_));
      ok = false;
    }
    tokens.ReturnStatus(ok ? 0 : kProcedureFailed);
    if (handle) {
      // The handle goes back under the name of the call's first parameter, or with an empty name
      // when the call has none.
      tokens.ReturnValue(0, call.parameters.empty() ? "" : call.parameters[0].name, *handle);
    }
    // The two bits are independent: a failed first call of two carries both, and a successful last
    // call carries neither.
    const std::uint16_t status =
        static_cast<std::uint16_t>((ok ? 0 : tds::kDoneError) | (last ? 0 : tds::kDoneMore));
    tokens.Done(DoneToken::kDoneProc, status, tds::kExecuteCommand, 0);
  }

  // Declared before transport_, which is built on *socket_. Members are built in this order and
  // destroyed in reverse, so the socket outlasts the transport; serverName_ likewise needs
  // identity_ before it.
  std::shared_ptr<net::Socket> socket_;
  WireTransport transport_;
  net::Peer peer_;
  const SessionSettings& settings_;
  int spid_;
  LoginThrottle* throttle_;
  ServerIdentity identity_;
  std::string serverName_;
  Bytes login7_;
  bool encryptedLogin_ = false;
  // Raised by AttentionArrived and lowered by SendReply when it answers, so one attention gets one
  // DONE(ATTN).
  bool attended_ = false;
  std::unique_ptr<LocalServer> engine_;
  std::string login_;
  int level_ = 0x74;
  int clientLevel_ = 0x74;
  std::size_t packetSize_ = kDefaultPacketSize;
  bool loggedIn_ = false;
  std::size_t requests_ = 0;
  std::optional<tds::Message> pending_;
  // Lives as long as the connection, so that a later call can use what an earlier one prepared.
  tds::PreparedStatements prepared_;
};

}  // namespace

std::string ServeConnection(Arrival arrival, const SessionSettings& settings, int spid,
                            LoginThrottle& throttle) {
  // The throttle is shared by all connections of the server, so failures on one lengthen the wait
  // on another.
  return Session(std::move(arrival), settings, spid, &throttle).Serve();
}

std::string RefuseConnection(Arrival arrival, std::size_t largest) {
  // A refusal needs only the default limits and timeouts. The session refers to this local, which
  // outlives it because the session is a temporary of the next statement.
  const SessionSettings settings;
  return Session(std::move(arrival), settings, 0, nullptr).Refuse(largest);
}

}  // namespace platform::local
