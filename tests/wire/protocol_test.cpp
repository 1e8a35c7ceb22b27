// SPDX-License-Identifier: MIT
// utilbd-server's packets and tokens, read by the tests' own client: each version's login and
// field widths, the column types of the program's queries, messages as utilbd-osql prints them,
// login refusals, packet spanning, RPCs and ATTENTION.
#include <gtest/gtest.h>

#include <regex>

#include "../local/process_run.h"
#include "platform/local/storage/database_payload.h"
#include "wire_fixture.h"

namespace {

using test::OfType;
using test::Token;
using test::WireClient;

// These are TDS token types. DONE closes a statement of a batch, DONEINPROC a statement inside a
// procedure, and DONEPROC the procedure call itself.
constexpr std::uint8_t kError = 0xAA, kInfo = 0xAB, kLoginAck = 0xAD, kEnvChange = 0xE3,
                       kColumns = 0x81, kRow = 0xD1, kDone = 0xFD, kDoneProc = 0xFE,
                       kDoneInProc = 0xFF, kReturnStatus = 0x79, kReturnValue = 0xAC;
// These are the TDS type bytes that column descriptions carry.
constexpr std::uint8_t kNVarChar = 0xE7, kNumeric = 0x6C, kChar = 0xAF;

// One server version and what its LOGINACK must hold. The last two numbers of loginAckVersion are
// the build, high byte first: for 8.00.2039 they are 7 and 247, and 7 * 256 + 247 = 2039.
struct VersionCase {
  const char* product;
  std::uint32_t tds;
  std::vector<int> loginAckVersion;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to show the parameter.
// Without it the struct would be printed as raw bytes.
void PrintTo(const VersionCase& c, std::ostream* out) {
  *out << c.product;
}

class ProtocolVersions : public testing::TestWithParam<VersionCase> {};

// One connection goes through login, the database list and a backup's file list, so an error in a
// version's token layout shows up in whichever step first uses it.
TEST_P(ProtocolVersions, EachServerVersionLogsInListsAndListsFilesInItsOwnTdsVersion) {
  const VersionCase& c = GetParam();
  test::WireInstance instance(c.product);
  WireClient client(instance.Port());
  // PRELOGIN comes before LOGIN7, and the answer 2 tells the client to go on without encryption.
  EXPECT_EQ(client.PreLogin(), 2) << "ENCRYPT_NOT_SUP";
  test::LoginRequest request;
  request.password = test::kPassword;
  const std::vector<Token> login = client.Login(request);
  ASSERT_EQ(OfType(login, kLoginAck).size(), 1u);
  const Token ack = OfType(login, kLoginAck)[0];
  EXPECT_EQ(ack.tdsVersion, c.tds);
  EXPECT_EQ(ack.programVersion, c.loginAckVersion);
  // The map is keyed by the kind of ENVCHANGE: 1 is the database, 2 the language, 4 the packet
  // size and 7 the collation. If a kind came twice, the later value would stay.
  std::map<int, std::string> environment;
  for (const Token& token : OfType(login, kEnvChange))
    environment[token.environment] = token.newValue;
  EXPECT_EQ(environment[1], "master");
  EXPECT_EQ(environment[2], "us_english");
  EXPECT_EQ(environment[4], "4096");
  EXPECT_EQ(environment[7], "5") << "a five-byte collation";
  ASSERT_FALSE(OfType(login, kInfo).empty());
  // 5701 is SQL Server's message number for a changed database context, sent beside the ENVCHANGE
  // that says the same to the driver.
  EXPECT_EQ(OfType(login, kInfo)[0].number, 5701);
  EXPECT_EQ(OfType(login, kInfo)[0].text, "Changed database context to 'master'.");

  const std::vector<Token> list = client.Batch(test::ListQuery());
  ASSERT_EQ(OfType(list, kColumns).size(), 1u);
  const auto columns = OfType(list, kColumns)[0].columns;
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_EQ(columns[0].name, "CATALOG_NAME");
  EXPECT_EQ(columns[0].type, kNVarChar);
  // Sizes are in bytes and nvarchar takes two for each character, so nvarchar(128) is described as
  // 256 and nvarchar(1) as 2.
  EXPECT_EQ(columns[0].size, 256) << "nvarchar(128)";
  EXPECT_EQ(columns[1].size, 2) << "nvarchar(1)";
  const auto rows = OfType(list, kRow);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].row[0], "estoque");
  EXPECT_EQ(rows[1].row[0], "Vendas");
  // An SQL NULL is read as nullopt, which keeps it apart from an empty string.
  EXPECT_EQ(rows[0].row[1], std::nullopt);
  ASSERT_EQ(list.back().type, kDone);
  // Comparing the whole status also proves that the "more" bit (0x01) and the error bit (0x02) are
  // clear. 0x10 says that rowCount is valid.
  EXPECT_EQ(list.back().status, 0x10) << "a final DONE with its count";
  EXPECT_EQ(list.back().rowCount, 2u);

  // The payload has to be in place before BackupOf makes the file that is listed below.
  platform::local::WriteDatabasePayload(instance.Folder(), "Vendas", "dados");
  const std::string file = instance.BackupOf("Vendas");
  const std::vector<Token> files = client.Batch("RESTORE FILELISTONLY FROM DISK = '" + file + "'");
  ASSERT_EQ(OfType(files, kColumns).size(), 1u) << (files.empty() ? "" : files[0].text);
  const auto fileColumns = OfType(files, kColumns)[0].columns;
  ASSERT_EQ(fileColumns.size(), 6u);
  EXPECT_EQ(fileColumns[2].name, "Type");
  EXPECT_EQ(fileColumns[2].type, kChar);
  EXPECT_EQ(fileColumns[4].name, "Size");
  EXPECT_EQ(fileColumns[4].type, kNumeric);
  // The size is described as numeric(20, 0), a whole number with room for 20 digits.
  EXPECT_EQ(fileColumns[4].precision, 20);
  EXPECT_EQ(fileColumns[4].scale, 0);
  const auto fileRows = OfType(files, kRow);
  ASSERT_EQ(fileRows.size(), 2u);
  // D marks the data file and L the log file.
  EXPECT_EQ(fileRows[0].row[2], "D");
  EXPECT_EQ(fileRows[1].row[2], "L");
  // The same statement run straight in the engine supplies the expected name and size, so neither
  // is written into the test.
  const auto reply =
      instance.Engine().Run("RESTORE FILELISTONLY FROM DISK = '" + file + "'", {}, "master");
  EXPECT_EQ(fileRows[0].row[0], reply.rows.rows[0][0]);
  EXPECT_EQ(fileRows[0].row[4], reply.rows.rows[0][4]) << "the size as the engine gives it";
}

// The top byte of each TDS version, from 0x71 to 0x74, is the level that decides field widths. The
// pairs of build bytes give 2039, 5000, 1600 and 2000.
INSTANTIATE_TEST_SUITE_P(Servers, ProtocolVersions,
                         testing::Values(VersionCase{"8.00.2039", 0x71000001, {8, 0, 7, 247}},
                                         VersionCase{"9.00.5000.00", 0x72090002, {9, 0, 19, 136}},
                                         VersionCase{"10.50.1600.1", 0x730B0003, {10, 50, 6, 64}},
                                         VersionCase{"15.0.2000.5", 0x74000004, {15, 0, 7, 208}}));

// The newest server of the table above is asked for the three older protocol versions, and must
// step down to each of them.
TEST(ProtocolTest, AClientAskingForLessIsAnsweredInItsOwnVersion) {
  test::WireInstance instance("15.0.2000.5");
  for (const std::uint32_t asked : {0x71000001u, 0x72090002u, 0x730B0003u}) {
    test::LoginRequest request;
    request.tdsVersion = asked;
    const auto client = instance.LoggedIn(request);
    // The level is the top byte of the version: 0x72090002 >> 24 gives 0x72.
    EXPECT_EQ(client->Level(), static_cast<int>(asked >> 24));
    // The widths of DONE's count and of a message's line follow the version.
    const std::vector<Token> list = client->Batch(test::ListQuery());
    EXPECT_EQ(OfType(list, kRow).size(), 2u);
    const std::vector<Token> wrong = client->Batch("DROP DATABASE [nenhuma]");
    ASSERT_EQ(OfType(wrong, kError).size(), 1u);
    // The line comes late in the ERROR token, so a wrong width for it or for a length before it
    // would spoil this value.
    EXPECT_EQ(OfType(wrong, kError)[0].line, 1);
  }
}

TEST(ProtocolTest, BothLoopbackAddressesAreServedOnOnePort) {
  test::WireInstance instance;
  // The server goes on without ::1 when it cannot listen there, and its log is how the test learns
  // to skip.
  if (instance.Server().Log().find("não foi possível ouvir em ::1") != std::string::npos) {
    GTEST_SKIP() << "this machine has no IPv6 loopback";
  }
  EXPECT_NE(instance.Server().Log().find("ouvindo em 127.0.0.1, ::1 na porta TCP"),
            std::string::npos)
      << instance.Server().Log();
  // The second argument makes the client connect over IPv6, as the [::1] peer in the log confirms.
  WireClient six(instance.Port(), true);
  EXPECT_EQ(six.PreLogin(), 2);
  test::LoginRequest request;
  request.password = test::kPassword;
  EXPECT_EQ(OfType(six.Login(request), kLoginAck).size(), 1u);
  six.Abort();
  EXPECT_TRUE(instance.Server().WaitForLog("conexão de [::1]:")) << "the log names the IPv6 peer";
}

// One refused login and what the client must be told. number and text belong to the last error,
// because a refusal over the database sends another error before it.
struct RefusalCase {
  const char* what;
  const char* user;
  const char* password;
  bool integrated;
  int number;  // the last error's
  const char* text;
  const char* database = "";
};

TEST(ProtocolTest, RefusedLoginsGetTheServersErrorAndLoseTheConnection) {
  test::WireInstance instance;
  // The wrong password, the unknown login and the empty password produce the same error number and
  // wording, so the client cannot tell which of them it was.
  const RefusalCase cases[] = {
      {"wrong password", "VELMORA", "errada", false, 18456, "Login failed for user 'VELMORA'."},
      {"unknown login", "NINGUEM", "Segredo1", false, 18456, "Login failed for user 'NINGUEM'."},
      {"empty password of a fresh SA", "sa", "", false, 18456, "Login failed for user 'sa'."},
      {"integrated login", "", "", true, 18452,
       "Login failed for user '(null)'. Reason: Not associated with a trusted SQL Server "
       "connection."},
      {"database that does not exist", "VELMORA", "Segredo1", false, 18456,
       "Login failed for user 'VELMORA'.", "nenhuma"},
  };
  for (const RefusalCase& c : cases) {
    WireClient client(instance.Port());
    client.PreLogin();
    test::LoginRequest request;
    request.user = c.user;
    request.password = c.password;
    request.integrated = c.integrated;
    request.database = c.database;
    const std::vector<Token> tokens = client.Login(request);
    EXPECT_TRUE(OfType(tokens, kLoginAck).empty()) << c.what;
    const auto errors = OfType(tokens, kError);
    // *c.database is the first character, which is zero when no database is named. Only the last
    // case names one and expects two errors. The ASSERT guards errors[0] and back() below.
    ASSERT_EQ(errors.size(), *c.database ? 2u : 1u) << c.what;
    if (*c.database) {
      // 4060 says why the database could not be opened, and the general 18456 follows it as the
      // last error.
      EXPECT_EQ(errors[0].number, 4060);
      EXPECT_EQ(errors[0].text,
                "Cannot open database \"nenhuma\" requested by the login. The login failed.");
    }
    EXPECT_EQ(errors.back().number, c.number) << c.what;
    EXPECT_EQ(errors.back().text, c.text) << c.what;
    // After the refusal the server must hang up by itself; the test waits up to five seconds for
    // that.
    EXPECT_TRUE(client.ClosedByServer(5000)) << c.what;
  }
  WireClient chosen(instance.Port());
  chosen.PreLogin();
  test::LoginRequest withDatabase;
  withDatabase.password = test::kPassword;
  // The name is sent in lower case and comes back as Vendas: it is matched without regard to case
  // and reported as it is stored.
  withDatabase.database = "vendas";
  const std::vector<Token> opened = chosen.Login(withDatabase);
  ASSERT_FALSE(OfType(opened, kEnvChange).empty());
  EXPECT_EQ(OfType(opened, kEnvChange)[0].newValue, "Vendas") << "the database the login names";
  const std::string& log = instance.Server().Log();
  // The reason for refusing sa is in the server's log only; the client saw just the general
  // message.
  EXPECT_NE(log.find("login 'sa': recusada: senha vazia"), std::string::npos) << log;
  // Both passwords searched for were really sent in the logins above, so finding neither means
  // that the log leaves them out.
  EXPECT_EQ(log.find("errada"), std::string::npos) << "a password in the log";
  EXPECT_EQ(log.find("Segredo1"), std::string::npos) << "a password in the log";
}

TEST(ProtocolTest, AnEmptyPasswordIsAcceptedOnlyWhenTheServerIsToldSo) {
  // With this option the server accepts the sa login that the refusal test sees rejected, and it
  // announces the setting in its log.
  test::WireInstance instance("8.00.2039", "", {"--allow-empty-password"});
  EXPECT_NE(instance.Server().Log().find("senha vazia são aceitos"), std::string::npos);
  test::LoginRequest request;
  request.user = "sa";
  const auto client = instance.LoggedIn(request);
  EXPECT_EQ(OfType(client->Batch(test::ListQuery()), kRow).size(), 2u);
}

// "Msg N, Level L, State S, Server X, Line 1" and the text, as utilbd-osql prints a failure.
TEST(ProtocolTest, MessagesCarryWhatUtilbdOsqlPrints) {
  // Every statement below runs twice on one instance, first through utilbd-osql and then over the
  // wire, and the two reports of the error are compared field by field.
  test::WireInstance instance;
  const auto client = instance.LoggedIn();
  // These statements all fail, so the first run leaves nothing changed that could alter the
  // second. CREATE DATABASE Vendas, for instance, fails both times because the database exists.
  for (const std::string statement :
       {"DROP DATABASE [nenhuma]", "DROP DATABASE master", "EXEC SP_DEFAULTDB 'VELMORA', 'nenhuma'",
        "SELEC nada", "CREATE DATABASE Vendas", "EXEC SP_NADA"}) {
    // UTILBD_INSTANCE points the tool at the folder the server uses, so both work on the same
    // databases.
    const auto printed = test::RunProcess(UTILBD_OSQL_PATH, {"-E", "-Q", statement},
                                          {{"UTILBD_INSTANCE", instance.Folder().string()}});
    std::smatch match;
    // The groups are number, level, state, server, line and text, in that order. match keeps
    // iterators into printed.out, so that string must live as long as match is used.
    ASSERT_TRUE(std::regex_search(printed.out, match,
                                  std::regex("Msg ([0-9]+), Level ([0-9]+), State ([0-9]+), Server "
                                             "([^,]+), Line ([0-9]+)\n([^\n]*)\n")))
        << statement << "\n"
        << printed.out;
    const std::vector<Token> tokens = client->Batch(statement);
    ASSERT_EQ(OfType(tokens, kError).size(), 1u) << statement;
    const Token error = OfType(tokens, kError)[0];
    EXPECT_EQ(std::to_string(error.number), match[1].str()) << statement;
    EXPECT_EQ(std::to_string(error.level), match[2].str()) << statement;
    EXPECT_EQ(std::to_string(error.state), match[3].str()) << statement;
    EXPECT_EQ(error.server, match[4].str()) << statement;
    EXPECT_EQ(std::to_string(error.line), match[5].str()) << statement;
    EXPECT_EQ(error.text, match[6].str()) << statement;
    // Bit 0x02 in the closing token tells a driver that the statement failed, even if it ignores
    // the ERROR token.
    EXPECT_TRUE(tokens.back().status & 0x02) << "DONE_ERROR: " << statement;
  }
  // The database is created over the wire and dropped by utilbd-osql. Exit code 0 therefore shows
  // that the tool found what the server had made.
  const std::vector<Token> created = client->Batch("CREATE DATABASE Nova");
  const auto printed = test::RunProcess(UTILBD_OSQL_PATH, {"-E", "-Q", "DROP DATABASE Nova"},
                                        {{"UTILBD_INSTANCE", instance.Folder().string()}});
  ASSERT_EQ(OfType(created, kInfo).size(), 2u);
  EXPECT_EQ(OfType(created, kInfo)[0].level, 0);
  EXPECT_NE(OfType(created, kInfo)[0].text.find("The CREATE DATABASE process is allocating"),
            std::string::npos);
  EXPECT_EQ(printed.exitCode, 0) << "the database the wire created is the in-process one's";
  EXPECT_EQ(OfType(created, kInfo)[0].number, 0) << "as PRINT has it";

  const std::string file = (instance.Folder() / "Vendas.bak").string();
  // The device has to be registered first, since BACKUP names VendasDEV and not the file.
  client->Batch("EXEC SP_ADDUMPDEVICE 'DISK', 'VendasDEV', '" + file + "'");
  const std::vector<Token> backup = client->Batch("BACKUP DATABASE Vendas TO VendasDEV");
  const auto infos = OfType(backup, kInfo);
  // Three messages are counted, and the first and last are checked: 4035 reports pages processed
  // and 3014 closes the backup with its summary.
  ASSERT_EQ(infos.size(), 3u);
  EXPECT_EQ(infos[0].number, 4035);
  EXPECT_TRUE(infos[0].text.starts_with("Processed ")) << infos[0].text;
  EXPECT_EQ(infos[2].number, 3014);
  EXPECT_TRUE(infos[2].text.starts_with("BACKUP DATABASE successfully processed")) << infos[2].text;
}

// A reply of over 256 packets: several writes, the packets numbered on across them.
TEST(ProtocolTest, RepliesSpanPacketsOfTheNegotiatedSizeAndSoDoRequests) {
  test::WireInstance instance;
  constexpr int kDatabases = 550;
  for (int i = 0; i < kDatabases; ++i) {
    instance.Engine().Run("CREATE DATABASE Base_de_nome_bem_longo_para_ocupar_pacotes_" +
                              std::to_string(1000 + i) + std::string(70, 'x'),
                          {}, "master");
  }
  test::LoginRequest request;
  request.packetSize = 512;
  const auto client = instance.LoggedIn(request);
  EXPECT_EQ(client->PacketSize(), 512u);
  client->SendMessage(1, client->BatchPayload(test::ListQuery() + std::string(1500, ' ')), 512);
  int packets = 0;
  const test::Bytes reply = client->ReadMessage(&packets);
  EXPECT_GT(packets, 256) << "every packet at most 512 bytes, numbered (checked by the client)";
  EXPECT_GT(reply.size(), 256 * 512u);
  // The same reply read again through the token parser holds every row.
  EXPECT_EQ(OfType(client->Batch(test::ListQuery()), kRow).size(),
            static_cast<std::size_t>(kDatabases + 2));
}

TEST(ProtocolTest, AttentionEndsTheRequestWithDoneAttentionAndTheConnectionGoesOn) {
  test::WireInstance instance;
  const auto client = instance.LoggedIn();
  // Type 1 is a batch and type 6 an attention. The attention is sent before any of the reply is
  // read, so it may arrive during the request or after it.
  client->SendMessage(1, client->BatchPayload(test::ListQuery()));
  client->SendMessage(6, {});
  bool attended = false;
  // Because of that timing, the acknowledgement (0x20) may come in the batch's own reply or in a
  // later message. The loop stops at the first one, so as not to wait for a message that is not
  // coming.
  for (int message = 0; message < 3 && !attended; ++message) {
    for (const Token& done : OfType(client->ReadTokens(), kDone))
      attended = attended || (done.status & 0x20);
  }
  EXPECT_TRUE(attended) << "a DONE with DONE_ATTN";
  client->SendMessage(6, {});
  const std::vector<Token> idle = client->ReadTokens();
  // With no request running, the answer is a single token whose status is 0x20 and nothing else.
  ASSERT_EQ(idle.size(), 1u);
  EXPECT_EQ(idle[0].status, 0x20) << "an attention between requests is still acknowledged";
  // Exactly two rows also show that nothing from the cancelled request is left in the stream to be
  // taken for this reply.
  EXPECT_EQ(OfType(client->Batch(test::ListQuery()), kRow).size(), 2u);
}

TEST(ProtocolTest, DriversRpcsRunInTheEngineWithReturnStatusesAndHandles) {
  test::WireInstance instance;
  const auto client = instance.LoggedIn();
  using P = WireClient::Parameter;
  // Procedure number 10 is sp_executesql: the statement comes first, then the declarations, then
  // the values.
  const std::vector<Token> executed = client->Rpc(
      10, {P{"", "EXEC SP_DEFAULTDB @P1, @P2", {}}, P{"", "@P1 nvarchar(7),@P2 nvarchar(6)", {}},
           P{"@P1", "VELMORA", {}}, P{"@P2", "Vendas", {}}});
  ASSERT_EQ(OfType(executed, kReturnStatus).size(), 1u);
  EXPECT_EQ(OfType(executed, kReturnStatus)[0].value, 0);
  // A procedure call ends with DONEPROC, where a batch ends with DONE.
  EXPECT_EQ(executed.back().type, kDoneProc);
  EXPECT_EQ(OfType(executed, kInfo).at(0).text, "Default database changed.");
  EXPECT_EQ(instance.Engine().CheckLogin(test::kLogin, test::kPassword), "Vendas");

  // Number 11 is sp_prepare, which takes the declarations before the statement, the reverse of
  // sp_executesql. The true marks @handle as an output parameter, which comes back in a
  // RETURNVALUE token.
  const std::vector<Token> prepared =
      client->Rpc(11, {P{"@handle", {}, 0, true}, P{"", "@P1 nvarchar(7),@P2 nvarchar(6)", {}},
                       P{"", "EXEC SP_DEFAULTDB @P1, @P2", {}}});
  ASSERT_EQ(OfType(prepared, kReturnValue).size(), 1u);
  const std::int32_t handle = OfType(prepared, kReturnValue)[0].value;
  EXPECT_EQ(OfType(prepared, kReturnValue)[0].text, "@handle");
  // Number 12 is sp_execute: the handle comes first, then the values in the order they were
  // declared.
  const std::vector<Token> executed2 =
      client->Rpc(12, {P{"", {}, handle}, P{"", "VELMORA", {}}, P{"", "estoque", {}}});
  EXPECT_TRUE(OfType(executed2, kError).empty());
  EXPECT_EQ(OfType(executed2, kDoneInProc).size(), 1u);
  EXPECT_EQ(instance.Engine().CheckLogin(test::kLogin, test::kPassword), "estoque");
  // Number 15 is sp_unprepare. Once it has released the handle, executing it again must give 8179,
  // the error for an unknown prepared statement.
  client->Rpc(15, {P{"", {}, handle}});
  const std::vector<Token> gone =
      client->Rpc(12, {P{"", {}, handle}, P{"", "VELMORA", {}}, P{"", "Vendas", {}}});
  ASSERT_EQ(OfType(gone, kError).size(), 1u);
  EXPECT_EQ(OfType(gone, kError)[0].number, 8179);
  // The default is still estoque, so the refused execution did not run the old statement.
  EXPECT_EQ(instance.Engine().CheckLogin(test::kLogin, test::kPassword), "estoque");

  // Number 13 is sp_prepexec, which prepares and runs in one call, so a single reply carries both
  // the handle and the rows.
  const std::vector<Token> prepExec =
      client->Rpc(13, {P{"@handle", {}, 0, true}, P{"", "", {}}, P{"", test::ListQuery(), {}}});
  EXPECT_EQ(OfType(prepExec, kRow).size(), 2u);
  EXPECT_EQ(OfType(prepExec, kReturnValue).size(), 1u);

  const std::vector<Token> byName =
      client->Rpc("SP_DEFAULTDB", {P{"@loginame", "VELMORA", {}}, P{"@defdb", "master", {}}});
  EXPECT_EQ(OfType(byName, kReturnStatus).at(0).value, 0);
  EXPECT_EQ(instance.Engine().CheckLogin(test::kLogin, test::kPassword), "master");
  const std::vector<Token> failing =
      client->Rpc("SP_DEFAULTDB", {P{"@loginame", "VELMORA", {}}, P{"@defdb", "nenhuma", {}}});
  // A failed procedure reports itself three ways: an ERROR token, return status 1 and the error
  // bit in the final token.
  EXPECT_EQ(OfType(failing, kReturnStatus).at(0).value, 1);
  EXPECT_TRUE(failing.back().status & 0x02);
  // 2812 is the error for a procedure that cannot be found: the whole string was looked up as one
  // name, and the DROP in it was not run as a statement.
  const std::vector<Token> injected = client->Rpc("SP_DEFAULTDB 'x'; DROP DATABASE Vendas --", {});
  EXPECT_EQ(OfType(injected, kError).at(0).number, 2812) << "a procedure name is only a name";
}

// The engine's procedures take their arguments in order; a call by name is put in that order.
TEST(ProtocolTest, AProcedureCalledByNameTakesItsArgumentsByTheirNames) {
  test::WireInstance instance;
  const auto client = instance.LoggedIn();
  using P = WireClient::Parameter;
  // The arguments come in reverse order and one name is in capitals. Taken by position, Vendas
  // would be the login and VELMORA the database.
  const std::vector<Token> swapped =
      client->Rpc("SP_DEFAULTDB", {P{"@defdb", "Vendas", {}}, P{"@LOGINAME", "VELMORA", {}}});
  // The text after << is evaluated only when the expectation fails. That matters because at(0)
  // throws when there is no error.
  EXPECT_TRUE(OfType(swapped, kError).empty()) << OfType(swapped, kError).at(0).text;
  EXPECT_EQ(instance.Engine().CheckLogin(test::kLogin, test::kPassword), "Vendas");
  // An unnamed argument takes its place by position, here the login, and a named one may follow
  // it.
  const std::vector<Token> mixed =
      client->Rpc("SP_DEFAULTDB", {P{"", "VELMORA", {}}, P{"@defdb", "estoque", {}}});
  EXPECT_TRUE(OfType(mixed, kError).empty()) << OfType(mixed, kError).at(0).text;
  EXPECT_EQ(instance.Engine().CheckLogin(test::kLogin, test::kPassword), "estoque");

  // A call that must be refused, with the error number and the exact text it gives.
  struct Refused {
    std::vector<P> parameters;
    int number;
    std::string text;
  };
  // In the second case the unnamed VELMORA already fills @loginame, so naming that parameter again
  // supplies it twice.
  const Refused refused[] = {
      {{P{"@login", "VELMORA", {}}, P{"@defdb", "master", {}}},
       8145,
       "@login is not a parameter for procedure sp_defaultdb."},
      {{P{"", "VELMORA", {}}, P{"@loginame", "master", {}}},
       8143,
       "Parameter '@loginame' was supplied multiple times."},
  };
  for (const Refused& c : refused) {
    const std::vector<Token> tokens = client->Rpc("SP_DEFAULTDB", c.parameters);
    ASSERT_EQ(OfType(tokens, kError).size(), 1u) << c.text;
    EXPECT_EQ(OfType(tokens, kError)[0].number, c.number);
    EXPECT_EQ(OfType(tokens, kError)[0].level, 16);
    EXPECT_EQ(OfType(tokens, kError)[0].text, c.text);
    EXPECT_EQ(OfType(tokens, kReturnStatus).at(0).value, 1);
  }
  // The default set by the mixed call is still there: neither refused call changed the login.
  EXPECT_EQ(instance.Engine().CheckLogin(test::kLogin, test::kPassword), "estoque");
}

// varchar travels in the collation's code page, 1252: 0x80 is the euro sign, not a control.
TEST(ProtocolTest, VarcharParametersAreReadInCodePage1252) {
  test::WireInstance instance;
  const auto client = instance.LoggedIn();
  using P = WireClient::Parameter;
  // The last true sends the value as varchar. Its bytes E7, 80, 9A and 8C are ç, €, š and Œ in
  // code page 1252. Read as Latin-1, the last three would be control characters and the login
  // check below would fail.
  const std::vector<Token> added =
      client->Rpc("SP_ADDLOGIN",
                  {P{"", "NOVO", {}, false, true}, P{"", "Pre\xE7o\x80\x9A\x8C", {}, false, true}});
  ASSERT_TRUE(OfType(added, kError).empty()) << OfType(added, kError).at(0).text;
  EXPECT_NO_THROW(instance.Engine().CheckLogin("NOVO", "Preço€šŒ"));
}

TEST(ProtocolTest, WhatADriverAsksOnConnectingIsAnswered) {
  test::WireInstance instance;
  const auto client = instance.LoggedIn();
  for (const char* options :
       {"SET TEXTSIZE 2147483647", "set quoted_identifier on set ansi_nulls on",
        "SET TRANSACTION ISOLATION LEVEL READ COMMITTED"}) {
    const std::vector<Token> tokens = client->Batch(options);
    EXPECT_TRUE(OfType(tokens, kError).empty()) << options;
  }
  const std::vector<Token> hidden = client->Batch("SET NOCOUNT ON DROP DATABASE Nada");
  ASSERT_EQ(OfType(hidden, kError).size(), 1u) << "a statement behind SET runs";
  EXPECT_EQ(OfType(hidden, kError)[0].number, 3701);
  const std::vector<Token> spid = client->Batch("select @@spid");
  ASSERT_EQ(OfType(spid, kRow).size(), 1u);
  EXPECT_GE(std::stoi(*OfType(spid, kRow)[0].row[0]), 51);
  const std::vector<Token> used = client->Batch("USE [Vendas]");
  ASSERT_FALSE(OfType(used, kEnvChange).empty());
  EXPECT_EQ(OfType(used, kEnvChange)[0].newValue, "Vendas");
  EXPECT_EQ(OfType(used, kEnvChange)[0].oldValue, "master");
}

}  // namespace

namespace {

// A Transaction Manager request: its type and, for commit and rollback, no name and no flags.
test::Bytes TransactionRequest(const WireClient& client, std::uint16_t type) {
  test::Bytes payload = client.BatchPayload("");
  payload.push_back(static_cast<std::uint8_t>(type));
  payload.push_back(0);
  if (type == 5) payload.push_back(0);  // the isolation level
  payload.push_back(0);                 // the name's length
  if (type != 5) payload.push_back(0);  // no new transaction after it
  return payload;
}

constexpr std::uint16_t kBeginRequest = 5, kCommitRequest = 7, kRollbackRequest = 8;

}  // namespace

TEST(ProtocolTest, TransactionManagerRequestsBeginAndEndTheTransactionByItsDescriptor) {
  test::WireInstance instance("15.0.2000.5");
  const auto client = instance.LoggedIn();
  client->SendMessage(14, TransactionRequest(*client, kBeginRequest));
  const std::vector<Token> begun = client->ReadTokens();
  ASSERT_EQ(OfType(begun, kEnvChange).size(), 1u);
  const Token change = OfType(begun, kEnvChange)[0];
  EXPECT_EQ(change.environment, 8);
  EXPECT_EQ(change.newValue.size(), 16u) << "an 8-byte descriptor";
  EXPECT_EQ(change.oldValue, "");
  EXPECT_EQ(OfType(client->Batch("SELECT @@TRANCOUNT"), kRow).at(0).row.at(0), "1");

  client->Batch("EXEC SP_ADDUMPDEVICE 'disk', 'NovoDEV', 'novo.bak'");
  client->SendMessage(14, TransactionRequest(*client, kRollbackRequest));
  const std::vector<Token> rolledBack = client->ReadTokens();
  ASSERT_EQ(OfType(rolledBack, kEnvChange).size(), 1u);
  EXPECT_EQ(OfType(rolledBack, kEnvChange)[0].environment, 10);
  EXPECT_EQ(OfType(rolledBack, kEnvChange)[0].oldValue, change.newValue);
  const auto dropped = instance.Engine().RunBatch("EXEC SP_DROPDEVICE 'NovoDEV'", {});
  ASSERT_TRUE(dropped.statements.at(0).error) << "the device was kept";
  EXPECT_EQ(dropped.statements.at(0).error->Number(), 15012) << "the rollback undid the device";

  client->SendMessage(14, TransactionRequest(*client, kCommitRequest));
  const std::vector<Token> nothing = client->ReadTokens();
  ASSERT_EQ(OfType(nothing, kError).size(), 1u);
  EXPECT_EQ(OfType(nothing, kError)[0].number, 3902);
  EXPECT_EQ(OfType(client->Batch("SELECT 1"), kRow).size(), 1u) << "the connection goes on";
}

TEST_P(ProtocolVersions, ABatchAnswersEachStatementAsTheEngineClassedIt) {
  test::WireInstance instance(GetParam().product);
  const auto client = instance.LoggedIn();
  const std::vector<Token> two = client->Batch(
      "SELECT 1 AS um\nSELECT dbid, sid, name FROM master..sysdatabases WHERE dbid = 1");
  const auto metadata = OfType(two, kColumns);
  ASSERT_EQ(metadata.size(), 2u);
  ASSERT_EQ(metadata[1].columns.size(), 3u);
  EXPECT_EQ(metadata[1].columns[0].type, 0x26);
  EXPECT_EQ(metadata[1].columns[0].size, 2) << "dbid is a smallint";
  EXPECT_EQ(metadata[1].columns[1].type, 0xA5) << "sid is a varbinary";
  EXPECT_EQ(metadata[1].columns[2].type, kNVarChar);
  EXPECT_EQ(OfType(two, kRow).at(1).row,
            (std::vector<std::optional<std::string>>{"1", "0x01", "master"}));
  const auto dones = OfType(two, kDone);
  ASSERT_EQ(dones.size(), 2u);
  EXPECT_EQ(dones[0].status, 0x10 | 0x01) << "a count, and more to come";
  EXPECT_EQ(dones[1].status, 0x10);

  struct Case {
    const char* batch;
    std::size_t returnStatuses;
  };
  for (const Case& c :
       {Case{"-- nota\nEXEC SP_DROPDEVICE 'NadaDEV'", 1}, Case{"INSERT INTO t VALUES (1)", 0},
        Case{"DECLARE @x INT", 0}, Case{"/* nota */ SELECT 1", 0}}) {
    EXPECT_EQ(OfType(client->Batch(c.batch), kReturnStatus).size(), c.returnStatuses) << c.batch;
  }
  const std::vector<Token> unreadable = client->Batch("SELECT 1\nSELECT FROM");
  ASSERT_EQ(OfType(unreadable, kError).size(), 1u);
  EXPECT_EQ(OfType(unreadable, kError)[0].line, 2);
  EXPECT_TRUE(OfType(unreadable, kRow).empty()) << "a batch that cannot be read runs nothing";

  // Clients of 2005 and later follow the transaction by its descriptor; 7.1 has none.
  const std::vector<Token> transaction = client->Batch("BEGIN TRAN COMMIT TRAN");
  const auto changes = OfType(transaction, kEnvChange);
  if (client->Level() >= 0x72) {
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].environment, 8);
    EXPECT_EQ(changes[1].environment, 9);
    EXPECT_EQ(changes[1].oldValue, changes[0].newValue);
  } else {
    EXPECT_TRUE(changes.empty());
  }
}

namespace {

TEST(ProtocolTest, ATds70ClientIsRefusedWithAnErrorItCanRead) {
  test::WireInstance instance("15.0.2000.5");
  WireClient client(instance.Port());
  client.PreLogin();
  test::LoginRequest request;
  request.password = test::kPassword;
  request.tdsVersion = 0x70000000;
  const std::vector<Token> tokens = client.Login(request);
  EXPECT_TRUE(OfType(tokens, kLoginAck).empty());
  const auto errors = OfType(tokens, kError);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].text.find("TDS 7.1 and later"), std::string::npos) << errors[0].text;
  EXPECT_TRUE(client.ClosedByServer(5000));
}

TEST(ProtocolTest, ParametersOfTypesTheEngineDoesNotTakeAreRefusedAndTheConnectionGoesOn) {
  test::WireInstance instance("15.0.2000.5");
  const auto client = instance.LoggedIn();
  struct TypeCase {
    const char* type;
    test::Bytes bytes;  // TYPE_INFO and value
  };
  const TypeCase cases[] = {
      {"float", {0x6D, 8, 8, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
      {"varbinary", {0xA5, 16, 0, 3, 0, 1, 2, 3}},
      {"date", {0x28, 3, 0x0A, 0x3A, 0x0B}},
      {"datetime2", {0x2A, 7, 8, 0, 0, 0, 0, 0, 0x0A, 0x3A, 0x0B}},
      {"uniqueidentifier", {0x24, 16, 16, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
  };
  using P = WireClient::Parameter;
  for (const TypeCase& c : cases) {
    // "@P1", by value, then the type's bytes.
    const std::uint8_t name[] = {3, '@', 0, 'P', 0, '1', 0, 0};
    test::Bytes parameter(sizeof name + c.bytes.size());
    std::copy(std::begin(name), std::end(name), parameter.begin());
    std::copy(c.bytes.begin(), c.bytes.end(), parameter.begin() + sizeof name);
    const std::vector<Token> tokens = client->Rpc(
        10, {P{"", "EXEC SP_HELPDB @P1", {}}, P{"", std::string("@P1 ") + c.type, {}}}, parameter);
    const auto errors = OfType(tokens, kError);
    ASSERT_EQ(errors.size(), 1u) << c.type;
    EXPECT_EQ(errors[0].number, 206);
    EXPECT_EQ(errors[0].text,
              std::string("Operand type clash: ") + c.type + " is incompatible with nvarchar");
    EXPECT_EQ(OfType(client->Batch(test::ListQuery()), kRow).size(), 2u) << "still connected";
  }
}

TEST(ProtocolTest, EveryReplyPacketCarriesTheConnectionsServerProcessId) {
  test::WireInstance instance("15.0.2000.5");
  const auto client = instance.LoggedIn();
  const std::vector<Token> rows = OfType(client->Batch("SELECT @@SPID"), kRow);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_GE(client->Spid(), 51);
  EXPECT_EQ(rows[0].row[0], std::to_string(client->Spid()));
}

TEST(ProtocolTest, WhatAClientSentCannotForgeALogLine) {
  test::WireInstance instance("15.0.2000.5");
  WireClient client(instance.Port());
  client.PreLogin();
  test::LoginRequest request;
  request.user = "X\nutilbd-server: conexão de 1.2.3.4:5, login 'sa': encerrada";
  request.password = "errada";
  client.Login(request);
  ASSERT_TRUE(instance.Server().WaitForLog("login 'X\\x0Autilbd-server: conexão de 1.2.3.4:5"))
      << instance.Server().Log();
  EXPECT_EQ(instance.Server().Log().find("\nutilbd-server: conexão de 1.2.3.4"), std::string::npos);
}

}  // namespace
