// SPDX-License-Identifier: MIT
// What FreeTDS, reached through the unchanged ODBC adapter, sends as the connection's login:
// read off the wire by a listener of the test's own.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>

#include "catalogue/connection_string.h"
#include "platform/sql/odbc_connection.h"
#include "tds_login_capture.h"

namespace {

// FreeTDS registered under its usual name in a throwaway odbcinst.ini, as a user's would be.
class LoginOverFreeTdsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    static QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile ini(folder.filePath(QStringLiteral("odbcinst.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[FreeTDS]\nDriver=" UTILBD_TDSODBC_PATH "\n");
    ini.close();
    ASSERT_EQ(setenv("ODBCSYSINI", folder.path().toLocal8Bit().constData(), 1), 0);
  }

  // The program's own connection string for that login, to the listener.
  static testing_support::CapturedLogin Sent(const std::string& login,
                                             const std::string& password) {
    testing_support::TdsLoginCapture listener;
    const std::string server = "127.0.0.1," + std::to_string(listener.Port());
    const std::string connectionString = catalogue::WithSqlLogin(
        catalogue::WithComputerName(catalogue::StoredConnectionString("CAIXA01"), server), login,
        password);
    platform::sql::OdbcConnection connection("FreeTDS");
    EXPECT_THROW(connection.Open(connectionString), platform::DatabaseError)
        << "the listener hangs up after the login";
    return listener.Login();
  }
};

TEST_F(LoginOverFreeTdsTest, TheDriverGetsTheLoginAndPasswordExactly) {
  const std::string passwords[] = {
      "S3nha",
      "a;b",
      "a}b",
      "}",
      "x{y",
      "{começo",
      "a=b;c=d",
      " espaços nas pontas ",
      "\tTab",
      "Ação é ñ €",
      "aspas \"duplas\" e 'simples'",
      "PWD=outra;UID=sa",
      std::string(128, 'p'),
  };
  for (const std::string& password : passwords) {
    const testing_support::CapturedLogin sent = Sent("utilbd", password);
    EXPECT_EQ(sent.userName, "utilbd") << password;
    EXPECT_EQ(sent.password, password);
  }
}

// Why utilbd-config refuses these: braced, FreeTDS 1.3 keeps "}}" as two characters, where
// the ODBC rules, and the drivers that keep them, read one.
TEST_F(LoginOverFreeTdsTest, APasswordWithABracedCloseBraceWouldReachFreeTdsAltered) {
  for (const std::string password : {"a;}", "{x}", " }"}) {
    EXPECT_NE(Sent("utilbd", password).password, password);
  }
}

TEST_F(LoginOverFreeTdsTest, ALoginWithSeparatorsArrivesAsItIs) {
  for (const std::string login : {"usuário", "lo;gin", " x", "a=b"}) {
    EXPECT_EQ(Sent(login, "p").userName, login);
  }
}

}  // namespace
