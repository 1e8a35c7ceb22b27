// SPDX-License-Identifier: MIT
// The stand-in playing later servers and named instances: its identity, data folder, answers,
// the names its client reaches, SQLCMD's manners and the clients its batch runner offers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <vector>

#include "platform/local/local_connection.h"
#include "platform/local/storage/instance.h"
#include "platform/local/storage/server_identity.h"
#include "process_run.h"
#include "storage_fixture.h"
#include "temporary_instance.h"

namespace {

namespace fs = std::filesystem;
using Environment = std::vector<std::pair<std::string, std::string>>;
using platform::local::LocalServerName;

// InstanceName is NULL on a default instance, which the test looks for in the output.
constexpr const char* kVersionQuery =
    "select convert(nvarchar(128), serverproperty('ProductVersion')) as ProductVersion,\r\n"
    "  convert(nvarchar(128), serverproperty('InstanceName')) as InstanceName";
constexpr const char* kSysfiles = "SELECT FILENAME FROM MASTER..SYSFILES WHERE FILEID = 1";
// The view came with SQL Server 2005, so a server playing 8.00 must answer that the object is
// invalid.
constexpr const char* kMasterFiles =
    "SELECT PHYSICAL_NAME FROM SYS.MASTER_FILES WHERE DATABASE_ID = 1 AND FILE_ID = 1";
constexpr const char* kDefaultDataPath =
    "select convert(nvarchar(260), serverproperty('InstanceDefaultDataPath')) as "
    "InstanceDefaultDataPath";

class StandInServersTest : public ::testing::Test {
 protected:
  // Only names the folder and creates nothing: a test can remove it and have the next client or
  // server start a new instance.
  fs::path Instance() const { return folder_.Path() / "server"; }

  // The client on an instance that plays the given server from its creation.
  test::ProcessResult Client(const std::vector<std::string>& arguments, const std::string& version,
                             const std::string& instanceName, Environment extra = {},
                             const std::string& program = UTILBD_OSQL_PATH) {
    // The list is taken by value, so these additions never reach the caller's cases. An empty
    // version or name is still set, as an empty variable; on an instance that already exists the
    // identity on file holds, which lets later calls pass "" for both.
    extra.emplace_back("UTILBD_INSTANCE", Instance().string());
    extra.emplace_back("UTILBD_SERVER_VERSION", version);
    extra.emplace_back("UTILBD_INSTANCE_NAME", instanceName);
    extra.emplace_back("UTILBD_SA_PASSWORD", "S3nha");
    return test::RunProcess(program, arguments, extra);
  }

  test::TemporaryFolder folder_;
};

TEST_F(StandInServersTest, EachServerLaysOutItsDataFolderAndAnswersWhatItIs) {
  // One server to play, the folder its data must lie in, and whether it knows SYS.MASTER_FILES.
  struct Case {
    std::string version;
    std::string instanceName;
    fs::path below;  // "Microsoft SQL Server"
    bool knowsMasterFiles;
  };
  // The folder's form changes with the version: MSSQL or MSSQL$LOJA for 8.00, a numbered MSSQL.1
  // for 9.00, then the major version and instance name, as in MSSQL15.SQLEXPRESS. The change from
  // Data to DATA matters where file names are case-sensitive.
  const Case cases[] = {
      {"8.00.2039", "", fs::path("MSSQL") / "Data", false},
      {"8.00.2039", "LOJA", fs::path("MSSQL$LOJA") / "Data", false},
      {"9.00.1399.06", "", fs::path("MSSQL.1") / "MSSQL" / "Data", true},
      {"10.50.1600.1", "SQLEXPRESS", fs::path("MSSQL10.SQLEXPRESS") / "MSSQL" / "DATA", true},
      {"15.0.2000.5", "SQLEXPRESS", fs::path("MSSQL15.SQLEXPRESS") / "MSSQL" / "DATA", true},
      {"16.0.1000.6", "", fs::path("MSSQL16.MSSQLSERVER") / "MSSQL" / "DATA", true},
  };
  for (const Case& c : cases) {
    // The identity is fixed when an instance is created, so the previous case's instance must go
    // before another version can be played.
    fs::remove_all(Instance());
    const std::string server =
        c.instanceName.empty() ? "." : LocalServerName() + "\\" + c.instanceName;
    // This first call creates the instance as the case's server. The queries further down pass no
    // version or name and must still be answered as that server.
    const auto version =
        Client({"-S", server, "-E", "-Q", kVersionQuery}, c.version, c.instanceName);
    EXPECT_EQ(version.exitCode, 0) << version.out;
    // The spaces on both sides require the whole column value, so a longer version that merely
    // contains this one does not match.
    EXPECT_NE(version.out.find(" " + c.version + " "), std::string::npos) << version.out;
    EXPECT_NE(version.out.find(c.instanceName.empty() ? "NULL" : c.instanceName), std::string::npos)
        << version.out;

    const fs::path data =
        platform::local::ProgramFilesFolder(Instance()) / "Microsoft SQL Server" / c.below;
    EXPECT_EQ(platform::local::DataFolder(Instance()), data) << c.version;
    // The test never creates Vendas: a new instance comes with it, and its file must lie in the
    // folder laid out for the version.
    EXPECT_TRUE(fs::exists(data / "Vendas.mdf")) << data;
    const auto sysfiles = Client({"-S", server, "-E", "-Q", kSysfiles}, "", "");
    EXPECT_NE(sysfiles.out.find((data / "master.mdf").string()), std::string::npos) << sysfiles.out;
    const auto masterFiles = Client({"-S", server, "-E", "-Q", kMasterFiles}, "", "");
    if (c.knowsMasterFiles) {
      EXPECT_NE(masterFiles.out.find((data / "master.mdf").string()), std::string::npos)
          << masterFiles.out;
    } else {
      EXPECT_TRUE(masterFiles.out.starts_with("Msg 208, Level 16, State 1")) << masterFiles.out;
      // The server names the object as the statement spells it.
      EXPECT_NE(masterFiles.out.find("Invalid object name 'SYS.MASTER_FILES'."), std::string::npos);
    }
    // 2012 and later tell their default data folder, with its final separator; earlier ones NULL.
    const auto defaultPath = Client({"-S", server, "-E", "-Q", kDefaultDataPath}, "", "");
    EXPECT_EQ(defaultPath.exitCode, 0) << defaultPath.out;
    // stoi stops at the first dot: "10.50.1600.1" gives 10, so NULL is expected, while
    // "15.0.2000.5" gives 15, so the path is.
    const bool tellsDefault = std::stoi(c.version) >= 11;
    // Appending an empty path adds the final separator, so a path told without it fails here.
    EXPECT_EQ(defaultPath.out.find((data / "").string()) != std::string::npos, tellsDefault)
        << defaultPath.out;
    EXPECT_EQ(defaultPath.out.find("NULL") != std::string::npos, !tellsDefault) << defaultPath.out;
  }
}

TEST_F(StandInServersTest, TheClientReachesOnlyTheInstanceItNames) {
  const std::string host = LocalServerName();
  struct Case {
    std::string instanceName;
    std::vector<std::string> server;  // the -S option, if any
    bool sqlcmd;
    bool reaches;
  };
  // Instance names match in any letter case, and "(local)", "." and "localhost" stand for this
  // computer. A port counts from 1 to 65535, so 0, 65536, an empty one and "14a" are refused. Any
  // port in that range reaches the instance here, but a name given before the comma must still
  // match: "SQLEXPRESS,1433" fails on a default instance.
  const Case cases[] = {
      {"", {}, false, true},
      {"", {"-S", host}, false, true},
      {"", {"-S(local)"}, false, true},
      {"", {"-S", host + "\\SQLEXPRESS"}, false, false},
      {"", {"-S", "OUTRO"}, false, false},
      {"SQLEXPRESS", {}, false, false},  // a named instance is not the default one
      {"SQLEXPRESS", {}, true, false},
      {"SQLEXPRESS", {"-S", host}, false, false},
      {"SQLEXPRESS", {"-S", host + "\\SQLEXPRESS"}, false, true},
      {"SQLEXPRESS", {"-S", ".\\sqlexpress"}, true, true},
      {"SQLEXPRESS", {"-S", "localhost\\OUTRA"}, true, false},
      {"SQLEXPRESS", {"-S", "OUTRO\\SQLEXPRESS"}, false, false},
      // A port names the instance listening there, on this computer.
      {"", {"-S", "localhost,14330"}, false, true},
      {"", {"-S", host + ",1433"}, true, true},
      {"", {"-S", host + "\\SQLEXPRESS,1433"}, false, false},
      {"SQLEXPRESS", {"-S", "localhost,14331"}, true, true},
      {"SQLEXPRESS", {"-S", host + "\\SQLEXPRESS,65535"}, false, true},
      {"SQLEXPRESS", {"-S", ".\\OUTRA,1433"}, false, false},
      {"", {"-S", "OUTRO,1433"}, false, false},
      {"", {"-S", "localhost,0"}, false, false},
      {"", {"-S", "localhost,65536"}, false, false},
      {"", {"-S", "localhost,"}, false, false},
      {"", {"-S", "localhost,14a"}, false, false},
  };
  for (const Case& c : cases) {
    // The instance name is fixed at creation, so each case needs a new instance.
    fs::remove_all(Instance());
    std::vector<std::string> arguments = c.server;
    // Placed ahead of the -S option, it makes the same program behave as sqlcmd.
    if (c.sqlcmd) arguments.insert(arguments.begin(), "--sqlcmd");
    // Dropping a device that does not exist makes the server answer with error 15012, so that
    // message in the output proves the statement got there.
    for (const char* argument : {"-E", "-Q", "EXEC SP_DROPDEVICE 'nenhum'"}) {
      arguments.push_back(argument);
    }
    const auto result = Client(arguments, "15.0.2000.5", c.instanceName);
    const std::string shown = c.instanceName + " " + (c.server.empty() ? "" : c.server.back());
    if (c.reaches) {
      EXPECT_TRUE(result.out.starts_with("Msg 15012")) << shown << ": " << result.out;
      // A named instance signs its messages with the computer and instance name, as in "Server
      // HOST\SQLEXPRESS".
      if (!c.instanceName.empty()) {
        EXPECT_NE(result.out.find("Server " + host + "\\" + c.instanceName), std::string::npos)
            << result.out;
      }
      continue;
    }
    EXPECT_EQ(result.exitCode, 1) << shown;
    // Both clients exit with 1 when no server is reached; only the wording tells them apart.
    const std::string refusal =
        c.sqlcmd ? "Sqlcmd: Error: " : "[DBNETLIB]SQL Server does not exist";
    EXPECT_TRUE(result.out.starts_with(refusal)) << shown << ": " << result.out;
  }
}

TEST_F(StandInServersTest, SqlcmdReadsItsOwnPasswordVariableAlsoWhenCalledByName) {
#ifdef _WIN32
  // Beside the client it is copied from, where its libraries are.
  const fs::path sqlcmd = fs::path(UTILBD_OSQL_PATH).parent_path() / "sqlcmd.exe";
  // copy_file without options fails when the target exists, and this copy lies outside the
  // temporary folder, so one from an earlier run may still be there.
  fs::remove(sqlcmd);
  fs::copy_file(UTILBD_OSQL_PATH, sqlcmd);
#else
  const fs::path sqlcmd = folder_.Path() / "sqlcmd";
  // The link changes nothing but the name the program is called by, which must be enough to choose
  // sqlcmd's manners.
  fs::create_symlink(UTILBD_OSQL_PATH, sqlcmd);
#endif
  const std::string query = "EXEC SP_DROPDEVICE 'nenhum'";
  struct Case {
    std::string program;
    std::vector<std::string> arguments;
    Environment environment;
    bool logsIn;
  };
  // No case passes -P, so the password can come only from the environment. Each manner must read
  // its own variable and ignore the other's: with --sqlcmd, SQLCMDPASSWORD logs in and
  // OSQLPASSWORD does not.
  const Case cases[] = {
      {UTILBD_OSQL_PATH, {"--sqlcmd", "-USA", "-Q", query}, {{"SQLCMDPASSWORD", "S3nha"}}, true},
      {UTILBD_OSQL_PATH, {"--sqlcmd", "-USA", "-Q", query}, {{"OSQLPASSWORD", "S3nha"}}, false},
      {UTILBD_OSQL_PATH, {"-USA", "-Q", query}, {{"SQLCMDPASSWORD", "S3nha"}}, false},
      {sqlcmd.string(), {"-USA", "-Q", query}, {{"SQLCMDPASSWORD", "S3nha"}}, true},
      {sqlcmd.string(), {"-USA", "-Q", query}, {{"OSQLPASSWORD", "S3nha"}}, false},
  };
  for (const Case& c : cases) {
    const auto result = Client(c.arguments, "", "", c.environment, c.program);
    // The statement fails even after a good login, since the device does not exist, so success is
    // judged by the absence of the login error.
    const bool failed = result.out.find("Login failed for user 'SA'") != std::string::npos;
    EXPECT_EQ(!failed, c.logsIn) << c.program << ": " << result.out;
  }
}

TEST_F(StandInServersTest, TheBatchRunnerRunsTheClientsItOffers) {
  const fs::path script = folder_.Path() / "clients.bat";
  // Written in binary so that each \r\n stays as it is; text mode on Windows would add a second
  // \r. The device names differ so that the output tells which line ran.
  std::ofstream(script, std::ios::binary)
      << "OSQL -E -Q \"EXEC SP_DROPDEVICE 'um'\"\r\nsqlcmd -E -Q \"EXEC SP_DROPDEVICE 'dois'\"\r\n";
  struct Case {
    std::optional<std::string> offered;
    bool runsOsql;
    bool runsSqlcmd;
  };
  // Unset and empty are different: unset offers both clients, empty offers neither. Names in the
  // list match in any letter case and with spaces around them, as "sqlcmd" and " OSQL " show.
  const Case cases[] = {
      {std::nullopt, true, true}, {"OSQL,SQLCMD", true, true}, {"sqlcmd", false, true},
      {" OSQL ", true, false},    {"", false, false},
  };
  for (const Case& c : cases) {
    Environment environment = {{"UTILBD_INSTANCE", Instance().string()}};
    // Left out entirely when there is no value, because passing "" would be the case that offers
    // nothing.
    if (c.offered) environment.emplace_back("UTILBD_CLIENTS", *c.offered);
    const auto result =
        test::RunProcess(UTILBD_CMD_PATH, {script.string()}, environment, folder_.Path().string());
    const std::string shown = c.offered.value_or("(unset)") + ": " + result.out + result.err;
    EXPECT_EQ(result.out.find("device 'um'") != std::string::npos, c.runsOsql) << shown;
    EXPECT_EQ(result.out.find("device 'dois'") != std::string::npos, c.runsSqlcmd) << shown;
    // The runner names the command as the script spells it, hence capitals here and small letters
    // below. An unknown command does not stop the script: with only sqlcmd offered, the first line
    // fails and the second still runs.
    EXPECT_EQ(result.err.find("'OSQL' não é reconhecido") != std::string::npos, !c.runsOsql)
        << shown;
    EXPECT_EQ(result.err.find("'sqlcmd' não é reconhecido") != std::string::npos, !c.runsSqlcmd)
        << shown;
  }
}

TEST_F(StandInServersTest, TheIdentityIsFixedAtCreationAndOlderInstancesAre2000Default) {
  {
    // Both variables last only for this block, so the reads after it can get 15.0.2000.5 and
    // SQLEXPRESS only from the instance.
    test::ScopedVariable version("UTILBD_SERVER_VERSION", "15.0.2000.5");
    test::ScopedVariable name("UTILBD_INSTANCE_NAME", "SQLEXPRESS");
    platform::local::LocalServer created(Instance());
  }
  // Set to a different version so that an identity taken from the environment instead of the file
  // would show.
  test::ScopedVariable later("UTILBD_SERVER_VERSION", "16.0.1000.6");
  const auto identity = platform::local::ReadServerIdentity(Instance());
  EXPECT_EQ(identity.productVersion, "15.0.2000.5");
  EXPECT_EQ(identity.instanceName, "SQLEXPRESS");

  // Without its identity file, an instance that already has its other files reads as 8.00.2039
  // with no name, even though the environment still asks for 16.0.1000.6.
  fs::remove(Instance() / "server-identity.txt");
  const auto older = platform::local::ReadServerIdentity(Instance());
  EXPECT_EQ(older.productVersion, "8.00.2039");
  EXPECT_EQ(older.instanceName, "");
}

// Clients opening a new instance together each publish an identity; none may fail, and all
// must end up with the one on file, with no staged copy left behind.
TEST_F(StandInServersTest, ClientsCreatingTheInstanceTogetherAgreeOnOneIdentity) {
  // Set once before any reader starts and kept until all have finished, so no thread reads the
  // environment while it changes.
  test::ScopedVariable version("UTILBD_SERVER_VERSION", "15.0.2000.5");
  for (int round = 0; round < 5; ++round) {
    fs::remove_all(Instance());
    std::vector<std::future<platform::local::ServerIdentity>> readers;
    for (int i = 0; i < 8; ++i) {
      // The async policy gives each reader its own thread; the default policy could run them one
      // after another inside get(), and nothing would collide.
      readers.push_back(std::async(
          std::launch::async, [this] { return platform::local::ReadServerIdentity(Instance()); }));
    }
    // get() rethrows what a reader threw, so a client that failed fails the test. It also waits,
    // so every reader is done before the folder is listed.
    for (auto& reader : readers) EXPECT_EQ(reader.get().productVersion, "15.0.2000.5");
    for (const auto& entry : fs::directory_iterator(Instance())) {
      EXPECT_EQ(entry.path().filename(), "server-identity.txt");
    }
  }
}

TEST_F(StandInServersTest, AVersionOrInstanceNameNoServerHasIsRefused) {
  // The refused values are a version earlier than 8.00, one that is not a number, a name with a
  // space, and a name of 19 characters where SQL Server allows 16.
  for (const auto& [version, name] :
       std::vector<std::pair<const char*, const char*>>{{"7.00.623", ""},
                                                        {"quinze", ""},
                                                        {"15.0.2000.5", "SQL EXPRESS"},
                                                        {"15.0.2000.5", "NOME_LONGO_DEMAIS_X"}}) {
    fs::remove_all(Instance());
    test::ScopedVariable versionVariable("UTILBD_SERVER_VERSION", version);
    test::ScopedVariable nameVariable("UTILBD_INSTANCE_NAME", name);
    EXPECT_THROW(platform::local::ReadServerIdentity(Instance()), std::runtime_error)
        << version << " " << name;
    // A refused value must not be put on file, or it would stay as the instance's identity.
    EXPECT_FALSE(fs::exists(Instance() / "server-identity.txt"));
  }
}

TEST_F(StandInServersTest, TheConnectionOpensOnlyOnTheInstanceItsDataSourceNames) {
  test::ScopedVariable version("UTILBD_SERVER_VERSION", "15.0.2000.5");
  test::ScopedVariable name("UTILBD_INSTANCE_NAME", "SQLEXPRESS");
  platform::local::LocalConnection connection(Instance());
  // The right computer without an instance name means the default instance, which this one is not.
  EXPECT_THROW(
      connection.Open("Provider=SQLOLEDB.1;Data Source=" + LocalServerName() + ";Packet Size=4096"),
      platform::DatabaseError);
  EXPECT_FALSE(connection.IsConnected());
  // The same object is opened again, so a refused Open must leave it usable.
  connection.Open("Provider=SQLOLEDB.1;Data Source=" + LocalServerName() +
                  "\\SQLEXPRESS;Packet Size=4096");
  EXPECT_TRUE(connection.IsConnected());
}

TEST_F(StandInServersTest, TheConnectionTakesAPortAndChecksASqlLogin) {
  platform::local::LocalConnection connection(Instance());
  // 99999 is above the highest port, 65535, so this fails although localhost is the right
  // computer.
  EXPECT_THROW(connection.Open("Data Source=localhost,99999"), platform::DatabaseError);
  connection.Open("Provider=SQLOLEDB.1;Data Source=localhost,14330;Packet Size=4096");
  EXPECT_TRUE(connection.IsConnected());
  // Created in small letters while the connections below say UTILBD: login names match in any
  // letter case, but the password does not, so "s3nha" is refused and "S3nha" accepted.
  connection.Execute("EXEC SP_ADDLOGIN 'utilbd', 'S3nha', 'master'", {});

  // The password as the program quotes it; a wrong one is the server's 18456.
  const std::string withLogin = "Provider=SQLOLEDB.1;User ID=\"UTILBD\";Password=";
  platform::local::LocalConnection refused(Instance());
  try {
    refused.Open(withLogin + "\"s3nha\";Data Source=.");
    // Records the failure without leaving the test, so the accepted login below is still checked.
    ADD_FAILURE() << "a wrong password was taken";
  } catch (const platform::DatabaseError& error) {
    // The message gives the login as the connection string spells it, not as it was created.
    EXPECT_EQ(std::string(error.what()), "Login failed for user 'UTILBD'.");
  }
  EXPECT_FALSE(refused.IsConnected());
  platform::local::LocalConnection accepted(Instance());
  accepted.Open(withLogin + "\"S3nha\";Data Source=.");
  EXPECT_TRUE(accepted.IsConnected());
}

}  // namespace
