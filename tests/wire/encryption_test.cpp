// SPDX-License-Identifier: MIT
// Encryption as the real server does it: a 2005 or later instance encrypts the login, or the
// whole session when the client asks, with a self-signed certificate it makes on first start; a
// 2000 instance does not encrypt and tells a client that demands it so.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>

#include "tool_run.h"
#include "wire_fixture.h"

namespace {

struct EncryptionCase {
  const char* version;
  const char* setting;  // FreeTDS's "encryption"
  bool served;
  const char* logged;  // in the connection's log line
};

class EncryptionTest : public testing::TestWithParam<EncryptionCase> {
 protected:
  void SetUp() override {
    if (std::string(UTILBD_TSQL_PATH).find("NOTFOUND") != std::string::npos) {
      GTEST_SKIP() << "tsql is missing (package freetds-bin)";
    }
  }
};

TEST_P(EncryptionTest, TsqlWithEachEncryptionSetting) {
  const EncryptionCase& c = GetParam();
  test::WireInstance instance(c.version);
  const std::filesystem::path conf = instance.Folder() / "freetds.conf";
  std::ofstream(conf) << "[global]\n\tencryption = " << c.setting << "\n";
  const test::ToolResult result =
      test::RunTool(UTILBD_TSQL_PATH,
                    {"-H", "127.0.0.1", "-p", std::to_string(instance.Port()), "-U", test::kLogin,
                     "-P", test::kPassword},
                    test::ListQuery() + "go\n" + test::ListQuery() + "go\nexit\n",
                    {{"FREETDSCONF", conf.string()}});
  const std::size_t first = result.out.find("(2 rows affected)");
  if (c.served) {
    ASSERT_NE(first, std::string::npos) << result.out;
    EXPECT_NE(result.out.find("(2 rows affected)", first + 1), std::string::npos)
        << "the session goes on after the login\n"
        << result.out;
  } else {
    EXPECT_EQ(first, std::string::npos) << result.out;
  }
  EXPECT_TRUE(instance.Server().WaitForLog(c.logged)) << instance.Server().Log();
  if (std::string(c.logged).find("(TLS") == std::string::npos) {
    EXPECT_EQ(instance.Server().Log().find("(TLS"), std::string::npos) << "nothing encrypted";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, EncryptionTest,
    testing::Values(
        // FreeTDS asks ENCRYPT_ON for "require", offers ENCRYPT_OFF for "request", and sends
        // ENCRYPT_NOT_SUP for "off".
        EncryptionCase{"15.0.2000.5", "require", true, "(TLS), login 'VELMORA'"},
        EncryptionCase{"15.0.2000.5", "request", true, "(TLS no login), login 'VELMORA'"},
        EncryptionCase{"15.0.2000.5", "off", true, "login 'VELMORA'"},
        EncryptionCase{"9.00.5000.00", "require", true, "(TLS), login 'VELMORA'"},
        EncryptionCase{"8.00.2039", "require", false, "recusada: o cliente exige criptografia"},
        EncryptionCase{"8.00.2039", "request", true, "login 'VELMORA'"}),
    [](const testing::TestParamInfo<EncryptionCase>& setting) {
      return std::string(setting.param.version[0] == '8' ? "Sql2000" : "Sql2005OrLater") +
             setting.param.setting + std::to_string(setting.index);
    });

TEST(CertificateTest, MadeOnFirstStartKeptForItsOwnerAndItsFingerprintPrinted) {
  test::WireInstance instance("15.0.2000.5");
  const std::filesystem::path file = instance.Folder() / "tls-certificate.pem";
  struct stat status {};
  ASSERT_EQ(::stat(file.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  const std::regex printed("impressão digital SHA-256 ((?:[0-9A-F]{2}:){31}[0-9A-F]{2})");
  std::smatch found;
  const std::string log = instance.Server().Log();
  ASSERT_TRUE(std::regex_search(log, found, printed)) << log;
  const std::string fingerprint = found[1];
  // The same certificate at the next start.
  instance.Server().Stop();
  test::ServerProcess again(instance.Folder().string());
  EXPECT_TRUE(again.WaitForLog(fingerprint)) << again.Log();

  test::WireInstance old("8.00.2039");
  EXPECT_FALSE(std::filesystem::exists(old.Folder() / "tls-certificate.pem"));
  EXPECT_TRUE(old.Server().WaitForLog("sem criptografia"));
}

}  // namespace
