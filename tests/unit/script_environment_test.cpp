// SPDX-License-Identifier: MIT
#include "scripts/script_environment.h"

#include <gtest/gtest.h>

#include "common/code_page.h"
#include "fake_settings.h"
#include "scripts/login_options.h"
#include "scripts/script_error.h"

namespace {

// Checks which passwords are handed to a script through its environment, and that a missing one is
// refused with the command that sets it. Each case fills fake settings, chooses a login option and
// compares either the complete environment or the text of the error. The code page is shared by
// all cases and does not change.
const common::CodePage kCodePage = common::CodePage::Numbered(850);

struct EnvironmentCase {
  std::optional<std::string> saPassword;
  std::optional<std::string> appLoginPassword;
  bool saLogin;
  bool createsAppLogin;
  std::optional<platform::Environment> expected;  // nullopt: refused, naming the setting
  const char* settingNamed;
};

// The SA login may have an empty password; the application login needs a real one.
TEST(ScriptEnvironmentTest, PassesEachNeededPasswordAndTellsEmptyFromUnset) {
  // With the SA login an empty password is passed on, and UTILBD_SA_PASSWORD_GIVEN tells it from
  // an unset one, since an empty variable counts as undefined in a batch file. An unset one is
  // refused even if the application password is there. The application password is refused both
  // empty and unset, but only when the script creates that login; with neither needed the
  // environment is empty.
  const EnvironmentCase cases[] = {
      {"s3nha", std::nullopt, true, false,
       platform::Environment{{"OSQLPASSWORD", "s3nha"}, {"UTILBD_SA_PASSWORD_GIVEN", "1"}}, ""},
      {"", std::nullopt, true, false,
       platform::Environment{{"OSQLPASSWORD", ""}, {"UTILBD_SA_PASSWORD_GIVEN", "1"}}, ""},
      {std::nullopt, "App1", true, true, std::nullopt, "utilbd-config set sa-password"},
      {"", "App1", true, true,
       platform::Environment{{"OSQLPASSWORD", ""},
                             {"UTILBD_SA_PASSWORD_GIVEN", "1"},
                             {"UTILBD_LOGIN_PASSWORD", "App1"}},
       ""},
      {std::nullopt, "", false, true, std::nullopt, "utilbd-config set app-login-password"},
      {std::nullopt, std::nullopt, false, true, std::nullopt,
       "utilbd-config set app-login-password"},
      {std::nullopt, std::nullopt, false, false, platform::Environment{}, ""},
  };
  for (const EnvironmentCase& c : cases) {
    fakes::FakeSettings settings;
    settings.saPassword = c.saPassword;
    settings.appLoginPassword = c.appLoginPassword;
    // The login text decides whether the SA password is needed; -E stands for a login with the
    // Windows account.
    const std::string login = c.saLogin ? std::string(scripts::kSaLogin) : "-E";
    // Keeps an unset password apart from an empty one in the failure output.
    const std::string shown =
        c.saPassword.value_or("<unset>") + " / " + c.appLoginPassword.value_or("<unset>");
    if (c.expected) {
      // Compares the whole environment, so a password the script does not need would fail the case
      // too.
      EXPECT_EQ(scripts::ScriptEnvironment(settings, login, c.createsAppLogin, kCodePage),
                *c.expected)
          << shown;
      continue;
    }
    try {
      scripts::ScriptEnvironment(settings, login, c.createsAppLogin, kCodePage);
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << "not refused: " << shown;
    } catch (const scripts::ScriptError& error) {
      // Looks only for the command, so the rest of the message can be reworded freely.
      EXPECT_NE(std::string(error.what()).find(c.settingNamed), std::string::npos) << error.what();
    }
  }
}

}  // namespace
