// SPDX-License-Identifier: MIT
#include "scripts/script_environment.h"

#include <gtest/gtest.h>

#include "common/code_page.h"
#include "fake_settings.h"
#include "fake_system.h"
#include "scripts/login_options.h"
#include "scripts/script_error.h"

namespace {

// Checks how a password travels to a script: what the login options on its lines say, and what
// goes into the environment it is launched with. LineLoginOptions turns the chosen login into the
// text for the lines, and ScriptEnvironment takes that text together with the settings to build
// the variables. Both throw a ScriptError when a needed setting is missing, and the message must
// contain the utilbd-config command that sets it. The tests run on fake settings and a fake
// system.
const common::CodePage kCodePage = common::CodePage::Numbered(850);

// saLogin chooses between the SA login and "-E"; createsAppLogin says whether the script adds the
// application login and so needs its password. A password of nullopt is unset, which is not the
// same as an empty one.
struct EnvironmentCase {
  std::optional<std::string> saPassword;
  std::optional<std::string> appLoginPassword;
  bool saLogin;
  bool createsAppLogin;
  std::optional<platform::Environment> expected;  // nullopt: refused, naming the setting
  const char* settingNamed;
};

// The SA login may have an empty password, which the lines carry as a bare -P and the
// environment not at all; the application login needs a real one.
TEST(ScriptEnvironmentTest, PassesEachNeededPasswordAndTellsEmptyFromUnset) {
  // With the SA login an unset password is refused even if the application password is there,
  // while an empty one passes and leaves no SA variable behind. For the application login, empty
  // and unset are refused alike, but only if the script creates that login: the last row needs no
  // password and gets an empty environment.
  const EnvironmentCase cases[] = {
      {"s3nha", std::nullopt, true, false,
       platform::Environment{{"OSQLPASSWORD", "s3nha"}, {"UTILBD_SA_PASSWORD_GIVEN", "1"}}, ""},
      {"", std::nullopt, true, false, platform::Environment{}, ""},
      {std::nullopt, "App1", true, true, std::nullopt, "utilbd-config set sa-password"},
      {"", "App1", true, true, platform::Environment{{"UTILBD_LOGIN_PASSWORD", "App1"}}, ""},
      {std::nullopt, "", false, true, std::nullopt, "utilbd-config set app-login-password"},
      {std::nullopt, std::nullopt, false, true, std::nullopt,
       "utilbd-config set app-login-password"},
      {std::nullopt, std::nullopt, false, false, platform::Environment{}, ""},
  };
  for (const EnvironmentCase& c : cases) {
    fakes::FakeSettings settings;
    settings.saPassword = c.saPassword;
    settings.appLoginPassword = c.appLoginPassword;
    fakes::FakeSystem system;
    // Called outside the try block on purpose of the check: the refusals expected here have to
    // come from ScriptEnvironment, and an exception from this call fails the test.
    const std::string login = scripts::LineLoginOptions(
        settings, system, c.saLogin ? std::string(scripts::kSaLogin) : "-E");
    const std::string shown =
        c.saPassword.value_or("<unset>") + " / " + c.appLoginPassword.value_or("<unset>");
    if (c.expected) {
      EXPECT_EQ(scripts::ScriptEnvironment(settings, login, c.createsAppLogin, kCodePage),
                *c.expected)
          << shown;
      continue;
    }
    try {
      scripts::ScriptEnvironment(settings, login, c.createsAppLogin, kCodePage);
      // Reached only if nothing was thrown; without this line a missing refusal would pass
      // unnoticed.
      ADD_FAILURE() << "not refused: " << shown;
    } catch (const scripts::ScriptError& error) {
      EXPECT_NE(std::string(error.what()).find(c.settingNamed), std::string::npos) << error.what();
    }
  }
}

// trusted says how the scripts' client can log in for a "-E" line; the "-USA" rows give the same
// kind of result under either value.
struct LineLoginCase {
  const char* box;
  std::optional<std::string> saPassword;
  platform::TrustedScriptLogin trusted;
  std::optional<std::string> connectionLogin;
  const char* expected;  // nullptr: refused, saying how to set the connection login
};

// Where the scripts' client has no Windows identity, a "-E" line needs the connection login.
TEST(ScriptEnvironmentTest, TheLinesCarryTheSaFormABarePOrTheTrustedLoginThatCanLogIn) {
  using enum platform::TrustedScriptLogin;
  // Only an empty SA password adds the bare -P. An unset one leaves "-USA" as it is, because
  // refusing it is the job of ScriptEnvironment. A connection login of two blanks counts as not
  // set.
  const LineLoginCase cases[] = {
      {"-USA", "s3nha", kWindowsIdentity, std::nullopt, "-USA"},
      {"-USA", "", kWindowsIdentity, std::nullopt, "-USA -P"},
      {"-USA", std::nullopt, kWindowsIdentity, std::nullopt, "-USA"},
      {"-USA", "", kConnectionLogin, std::nullopt, "-USA -P"},
      {"-E", std::nullopt, kWindowsIdentity, std::nullopt, "-E"},
      {"-E", std::nullopt, kConnectionLogin, "utilbd", "-E"},
      {"-E", std::nullopt, kConnectionLogin, std::nullopt, nullptr},
      {"-E", std::nullopt, kConnectionLogin, "  ", nullptr},
  };
  for (const LineLoginCase& c : cases) {
    fakes::FakeSettings settings;
    settings.saPassword = c.saPassword;
    settings.connectionLogin = c.connectionLogin;
    fakes::FakeSystem system;
    system.trustedLogin = c.trusted;
    const std::string shown = std::string(c.box) + " / " + c.saPassword.value_or("<unset>") +
                              " / " + c.connectionLogin.value_or("<unset>");
    if (c.expected) {
      EXPECT_EQ(scripts::LineLoginOptions(settings, system, c.box), c.expected) << shown;
      continue;
    }
    try {
      scripts::LineLoginOptions(settings, system, c.box);
      ADD_FAILURE() << "not refused: " << shown;
    } catch (const scripts::ScriptError& error) {
      // The message has to name the command for this very setting, so a refusal for some other
      // reason does not satisfy the row.
      EXPECT_NE(std::string(error.what()).find("utilbd-config set connection-login"),
                std::string::npos)
          << error.what();
    }
  }
}

}  // namespace
