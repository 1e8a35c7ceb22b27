// SPDX-License-Identifier: MIT
// Encryption as the real server does it: a 2005 or later instance encrypts the login, or the
// whole session when the client asks, with a self-signed certificate it makes on first start; a
// 2000 instance does not encrypt and tells a client that demands it so. The same on Windows.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>

#include "freetds_listing.h"
#include "wire_fixture.h"

namespace {

using test::OfType;
using test::WireClient;

constexpr std::uint8_t kError = 0xAA, kLoginAck = 0xAD;

struct EncryptionCase {
  const char* version;
  const char* setting;  // FreeTDS's "encryption"
  bool served;
  const char* logged;  // in the connection's log line
};

class EncryptionTest : public testing::TestWithParam<EncryptionCase> {};

TEST_P(EncryptionTest, FreeTdsWithEachEncryptionSetting) {
  const EncryptionCase& c = GetParam();
  test::WireInstance instance(c.version);
  const std::optional<test::FreeTdsListing> result =
      test::ListTwiceThroughFreeTds(instance, c.setting);
  if (!result) GTEST_SKIP() << "tsql is missing (package freetds-bin)";
  if (c.served) {
    EXPECT_EQ(result->listings, 2) << "the session goes on after the login\n" << result->transcript;
  } else {
    EXPECT_EQ(result->listings, 0) << result->transcript;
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
  ASSERT_TRUE(std::filesystem::is_regular_file(file));
#ifndef _WIN32
  // On Windows it has the instance folder's own permissions.
  struct stat status {};
  ASSERT_EQ(::stat(file.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
#endif
  // ASCII only: on Windows the log comes in the console's code page.
  const std::regex printed("digital SHA-256 ((?:[0-9A-F]{2}:){31}[0-9A-F]{2})");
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

TEST(ProtocolTest, AClientThatDemandsEncryptionIsRefusedAndOneThatOffersItIsServedInClear) {
  test::WireInstance instance;
  for (const std::uint8_t demand : {std::uint8_t{1}, std::uint8_t{3}}) {
    WireClient client(instance.Port());
    EXPECT_EQ(client.PreLogin(demand), 2);
    const auto errors = OfType(client.ReadTokens(), kError);
    ASSERT_EQ(errors.size(), 1u) << "the client is told why";
    EXPECT_NE(errors[0].text.find("does not support encryption"), std::string::npos);
    EXPECT_TRUE(client.ClosedByServer(5000));
  }
  EXPECT_TRUE(instance.Server().WaitForLog("o cliente exige criptografia"));
  WireClient offering(instance.Port());
  EXPECT_EQ(offering.PreLogin(0), 2);
  test::LoginRequest request;
  request.password = test::kPassword;
  EXPECT_EQ(OfType(offering.Login(request), kLoginAck).size(), 1u);
}

}  // namespace
