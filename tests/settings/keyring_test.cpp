// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <QtCore/QProcessEnvironment>

#include <string>

#include "config_process.h"
#include "platform/settings/stored_settings.h"
#include "settings_file.h"

namespace platform::settings {
namespace {

using enum SettingName;

// Runs against the real Secret Service. Only the throwaway one of tools/with-secret-service is
// written to, never the user's own keyring.
class KeyringTest : public testing::Test {
 protected:
  void SetUp() override {
    // Must stay ahead of the Clear calls. As a fatal assertion it leaves SetUp at once and the
    // test body is skipped, so outside the sandbox neither the clearing nor a test's writes reach
    // the user's keyring.
    ASSERT_EQ(qEnvironmentVariable("UTILBD_SECRET_SERVICE_SANDBOX"), QStringLiteral("1"))
        << "run these tests under tools/with-secret-service";
    // The store outlives each test, so secrets left by the previous one are removed here. This
    // relies on Clear accepting a secret that isn't set, which holds for a first run.
    settings_.Clear(kSaPassword);
    settings_.Clear(kAppLoginPassword);
    settings_.Clear(kConnectionPassword);
  }

  StoredSettings settings_;
  // The same object through its base interface: tests change secrets by settings_ or the command
  // and read them back by port_.
  platform::Settings& port_ = settings_;
};

// Not set is nullopt, distinct from the empty string that an explicitly empty password gives.
TEST_F(KeyringTest, UnsetSecretsReadAsNothing) {
  EXPECT_EQ(port_.SaPassword(), std::nullopt);
  EXPECT_EQ(port_.AppLoginPassword(), std::nullopt);
  EXPECT_FALSE(settings_.IsSet(kSaPassword));
  EXPECT_FALSE(settings_.IsSet(kAppLoginPassword));
}

TEST_F(KeyringTest, EachSecretIsReadBackThroughThePort) {
  // The SA password may hold blanks and letters outside ASCII, while the application login's
  // password refuses a blank. The two values differ, so mixing up the secrets would show.
  settings_.Set(kSaPassword, "Sa senha €1");
  settings_.Set(kAppLoginPassword, "Velm0ra_1");
  EXPECT_EQ(port_.SaPassword(), "Sa senha €1");
  EXPECT_EQ(port_.AppLoginPassword(), "Velm0ra_1");
  EXPECT_TRUE(settings_.IsSet(kSaPassword));
  EXPECT_TRUE(settings_.IsSet(kAppLoginPassword));
}

TEST_F(KeyringTest, EveryReadSeesTheLatestValue) {
  // A second object does the writing, so port_ gets no hint of a change. Reading between the
  // writes would expose a value remembered from the first read: after "Primeira1" the next read
  // must give "Segunda2", and after the clearing nothing.
  StoredSettings writer;
  writer.Set(kSaPassword, "Primeira1");
  EXPECT_EQ(port_.SaPassword(), "Primeira1");
  writer.Set(kSaPassword, "Segunda2");
  EXPECT_EQ(port_.SaPassword(), "Segunda2");
  writer.Clear(kSaPassword);
  EXPECT_EQ(port_.SaPassword(), std::nullopt);
}

TEST_F(KeyringTest, ClearingTouchesOnlyItsOwnSecret) {
  settings_.Set(kSaPassword, "Sa1");
  settings_.Set(kAppLoginPassword, "App1");
  settings_.Clear(kAppLoginPassword);
  // The repeat is deliberate: clearing a secret that is already gone must not throw.
  settings_.Clear(kAppLoginPassword);
  EXPECT_EQ(port_.AppLoginPassword(), std::nullopt);
  EXPECT_EQ(port_.SaPassword(), "Sa1");
}

TEST_F(KeyringTest, RefusedValueKeepsThePreviousOne) {
  settings_.Set(kAppLoginPassword, "Antiga1");
  // A blank, a percent sign, no text at all and a final backslash. One read after the loop is
  // enough, since a stored value would have replaced "Antiga1".
  for (const char* refused : {"com espaco", "50%", "", "fim\\"}) {
    EXPECT_THROW(settings_.Set(kAppLoginPassword, refused), platform::SettingsError) << refused;
  }
  EXPECT_EQ(port_.AppLoginPassword(), "Antiga1");
}

TEST_F(KeyringTest, ConfigurationCommandStoresWhatThePortReads) {
  // Passed on unchanged so that the command reaches the same Secret Service as port_ in this
  // process.
  const auto environment = QProcessEnvironment::systemEnvironment();
  const auto set = testing_support::RunConfig(
      {QStringLiteral("set"), QStringLiteral("app-login-password")}, "DoComando7\n", environment);
  EXPECT_EQ(set.exitCode, 0) << set.output;
  EXPECT_EQ(set.output.find("DoComando7"), std::string::npos) << set.output;
  EXPECT_EQ(port_.AppLoginPassword(), "DoComando7");

  const auto status = testing_support::RunConfig({QStringLiteral("status")}, "", environment);
  EXPECT_EQ(status.exitCode, 0) << status.output;
  EXPECT_NE(status.output.find("app-login-password: definida"), std::string::npos) << status.output;
  // SetUp cleared this secret, so status must tell the two apart. In the line above, the colon
  // right before "definida" keeps "não definida" from matching.
  EXPECT_NE(status.output.find("sa-password: não definida"), std::string::npos) << status.output;
  EXPECT_EQ(status.output.find("DoComando7"), std::string::npos) << status.output;
  // The line break pins the name to the start of a line. The value is left open because it depends
  // on the settings of the environment the tests run in.
  EXPECT_NE(status.output.find("\nserver: "), std::string::npos) << status.output;
  EXPECT_NE(status.output.find("\nclient: "), std::string::npos) << status.output;

  const auto clear = testing_support::RunConfig(
      {QStringLiteral("clear"), QStringLiteral("app-login-password")}, "", environment);
  EXPECT_EQ(clear.exitCode, 0) << clear.output;
  EXPECT_EQ(port_.AppLoginPassword(), std::nullopt);
}

// A piped password comes in the console's code page (850 on a Brazilian Windows), and is kept
// as the characters it stands for.
TEST_F(KeyringTest, APipedAccentedPasswordIsKeptAsTyped) {
  const auto set = testing_support::RunConfig(
      {QStringLiteral("set"), QStringLiteral("sa-password")}, test::ToConsoleBytes("Ação_2024\r\n"),
      QProcessEnvironment::systemEnvironment());
  EXPECT_EQ(set.exitCode, 0) << set.output;
  // The whole output is compared, so a prompt printed for piped input would fail here. The stored
  // value must also come without the CR LF that ended the line.
  EXPECT_EQ(set.output, "sa-password gravada.\n");
  EXPECT_EQ(port_.SaPassword(), "Ação_2024");
}

// A server whose SA login has no password: stored as empty, told apart from not set.
TEST_F(KeyringTest, AnExplicitlyEmptySaPasswordIsSetAndReadsAsEmpty) {
  const auto environment = QProcessEnvironment::systemEnvironment();
  // Runs the command anew at each call, so each check sees the store as it is then. The calls
  // after << run just when a check fails.
  const auto status = [&] {
    return testing_support::RunConfig({QStringLiteral("status")}, "", environment).output;
  };
  // An empty line is not enough to store an empty password: that has to be asked for with --empty,
  // so a pipe that delivers nothing can't do it by accident.
  const auto refused = testing_support::RunConfig(
      {QStringLiteral("set"), QStringLiteral("sa-password")}, "\n", environment);
  EXPECT_EQ(refused.exitCode, 1) << refused.output;
  EXPECT_EQ(port_.SaPassword(), std::nullopt);
  EXPECT_NE(status().find("sa-password: não definida\n"), std::string::npos);

  // With --empty the piped line must be left out of it: the password reads as "" and not as
  // "Ignorada1".
  const auto set = testing_support::RunConfig(
      {QStringLiteral("set"), QStringLiteral("sa-password"), QStringLiteral("--empty")},
      "Ignorada1\n", environment);
  EXPECT_EQ(set.exitCode, 0) << set.output;
  EXPECT_EQ(port_.SaPassword(), "");
  EXPECT_EQ(settings_.StateOf(kSaPassword), SettingState::kSetEmpty);
  EXPECT_NE(status().find("sa-password: definida (vazia)\n"), std::string::npos) << status();

  settings_.Set(kSaPassword, "Cheia1");
  // The line break after "definida" matters: without it, the search would also accept "definida
  // (vazia)".
  EXPECT_NE(status().find("sa-password: definida\n"), std::string::npos) << status();
  settings_.Clear(kSaPassword);
  EXPECT_EQ(settings_.StateOf(kSaPassword), SettingState::kNotSet);
}

// The plain settings the command writes in that environment.
std::string SettingsFileText(const QProcessEnvironment& environment) {
  // Follows the usual rule for configuration folders: XDG_CONFIG_HOME when it is present,
  // otherwise .config under HOME. If the command wrote elsewhere, the search for the login in the
  // test below would fail.
  return testing_support::SettingsText(
      environment.value(QStringLiteral("XDG_CONFIG_HOME"),
                        environment.value(QStringLiteral("HOME")) + QStringLiteral("/.config")));
}

// The connection's password, awkward as it may be, comes back from the store exactly; the
// command line, the status and the settings file never show it.
TEST_F(KeyringTest, TheConnectionPasswordRoundTripsExactlyAndIsNeverShown) {
  auto environment = QProcessEnvironment::systemEnvironment();
  // Blanks inside and in front pass; one at the end of a piped line is refused (cmd adds it).
  const std::string password = " a;b{c=d Ação";
  const auto set =
      testing_support::RunConfig({QStringLiteral("set"), QStringLiteral("connection-password")},
                                 test::ToConsoleBytes(password + "\n"), environment);
  EXPECT_EQ(set.exitCode, 0) << set.output;
  EXPECT_EQ(port_.ConnectionPassword(), password);
  EXPECT_EQ(settings_.StateOf(kConnectionPassword), SettingState::kSet);

  // The login goes to the plain settings file, which gives the file known content. Without it, not
  // finding the password there could just mean that the wrong file was read.
  const auto login = testing_support::RunConfig(
      {QStringLiteral("set"), QStringLiteral("connection-login"), QStringLiteral("utilbd")}, "",
      environment);
  EXPECT_EQ(login.exitCode, 0) << login.output;
  const auto status = testing_support::RunConfig({QStringLiteral("status")}, "", environment);
  EXPECT_NE(status.output.find("connection-password: definida\n"), std::string::npos)
      << status.output;
  EXPECT_NE(status.output.find("connection-login: utilbd\n"), std::string::npos) << status.output;
  EXPECT_EQ(status.output.find(test::ToConsoleBytes("Ação")), std::string::npos) << status.output;
  EXPECT_EQ(set.output.find(test::ToConsoleBytes("Ação")), std::string::npos) << set.output;
  EXPECT_EQ(SettingsFileText(environment).find("Ação"), std::string::npos)
      << SettingsFileText(environment);
  EXPECT_NE(SettingsFileText(environment).find("connectionLogin=utilbd"), std::string::npos)
      << "the file read is the one the command writes";

  // A semicolon alone passed above; this value adds a closing brace. The same text is refused as a
  // connection login.
  const auto refused = testing_support::RunConfig(
      {QStringLiteral("set"), QStringLiteral("connection-password")}, "x;}\n", environment);
  EXPECT_EQ(refused.exitCode, 1) << refused.output;
  EXPECT_EQ(port_.ConnectionPassword(), password) << "a refused value keeps the previous one";

  const auto empty = testing_support::RunConfig(
      {QStringLiteral("set"), QStringLiteral("connection-password"), QStringLiteral("--empty")}, "",
      environment);
  EXPECT_EQ(empty.exitCode, 0) << empty.output;
  // --empty replaces the stored password rather than removing it, so the port gives an empty
  // string and not nullopt.
  EXPECT_EQ(port_.ConnectionPassword(), "");
  const auto emptyStatus = testing_support::RunConfig({QStringLiteral("status")}, "", environment);
  EXPECT_NE(emptyStatus.output.find("connection-password: definida (vazia)\n"), std::string::npos)
      << emptyStatus.output;

  // SetUp clears the three secrets but not this login, which would otherwise stay in the settings
  // for later tests.
  EXPECT_EQ(testing_support::RunConfig(
                {QStringLiteral("clear"), QStringLiteral("connection-login")}, "", environment)
                .exitCode,
            0);
  const auto trusted = testing_support::RunConfig({QStringLiteral("status")}, "", environment);
  // With no login set, status reports a trusted connection, although a connection password, here
  // an empty one, is still stored.
  EXPECT_NE(trusted.output.find("connection-login: (conexão confiável)\n"), std::string::npos)
      << trusted.output;
  EXPECT_EQ(testing_support::RunConfig(
                {QStringLiteral("clear"), QStringLiteral("connection-password")}, "", environment)
                .exitCode,
            0);
  // After the clearing the password is no longer empty but absent.
  EXPECT_EQ(port_.ConnectionPassword(), std::nullopt);
}

}  // namespace
}  // namespace platform::settings
