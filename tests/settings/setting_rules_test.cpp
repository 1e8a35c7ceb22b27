// SPDX-License-Identifier: MIT
#include "platform/settings/setting_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace platform::settings {
namespace {

using enum SettingName;

// Runs the setting rules as pure functions, with no store behind them: a value goes in, and either
// nothing or a refusal message comes out. Password rules are a table in which each row becomes a
// test of its own, while the connection login has its own function and a loop over local cases. In
// both, a null refusalPart means the value must be accepted, and otherwise the message must
// contain that part, so the wording can change around it but the reason cannot.
struct RuleCase {
  SettingName name;
  // A std::string, because some rows hold a NUL inside the value. Those rows pass an explicit
  // length, as in std::string("nul\0x", 5); built from the bare literal, the value would stop at
  // the NUL.
  std::string value;
  const char* refusalPart;  // nullptr: accepted
};

class SettingRulesTest : public testing::TestWithParam<RuleCase> {};

TEST_P(SettingRulesTest, RefusesExactlyTheValuesThatCannotWork) {
  const RuleCase& rule = GetParam();
  const std::optional<std::string> refusal = RefusalOf(rule.name, rule.value);
  if (rule.refusalPart == nullptr) {
    EXPECT_EQ(refusal, std::nullopt) << rule.value;
  } else {
    // ASSERT ends the test here, since the next line dereferences the refusal.
    ASSERT_TRUE(refusal.has_value()) << rule.value;
    EXPECT_NE(refusal->find(rule.refusalPart), std::string::npos) << *refusal;
  }
}

// The order of the rules shows in the messages: " \t\n" is refused as blank although it holds
// control characters. Password length counts bytes, so "A" plus 127 letters passes at 128 and one
// more fails. For the drop password only ASCII letters change case: "ação" gets the suggestion
// "AçãO", and "é" is accepted as it stands. Among the bad UTF-8 rows, \xc0\xaf is an overlong
// form, \xed\xa0\x80 a surrogate, and \xf4\x90\x80\x80 lies beyond U+10FFFF.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingRulesTest,
    testing::Values(
        RuleCase{kSaPassword, "", "vazia"}, RuleCase{kAppLoginPassword, "", "vazia"},
        RuleCase{kDropPassword, "", "vazia"}, RuleCase{kSaPassword, "   ", "só de espaços"},
        RuleCase{kSaPassword, " \t\n", "só de espaços"},
        RuleCase{kDropPassword, "  ", "só de espaços"},
        // The SA password reaches the client through its environment: any text goes.
        RuleCase{kSaPassword, "a b\"%&|<>^c", nullptr}, RuleCase{kSaPassword, "minúscula", nullptr},
        // The login's password stands bare in SP_ADDLOGIN: a name's characters.
        RuleCase{kAppLoginPassword, "Velm0ra_#$@", nullptr},
        RuleCase{kAppLoginPassword, "_acentuação2", nullptr},
        RuleCase{kAppLoginPassword, "A" + std::string(127, 'b'), nullptr},
        RuleCase{kAppLoginPassword, "Senha-2024", "SP_ADDLOGIN"},
        RuleCase{kAppLoginPassword, "abc;defgh", "de 1 a 128 caracteres"},
        RuleCase{kAppLoginPassword, "ab'cdefg", "de 1 a 128 caracteres"},
        RuleCase{kAppLoginPassword, "a b", "de 1 a 128 caracteres"},
        RuleCase{kAppLoginPassword, " borda", "começar nem terminar com espaços"},
        RuleCase{kAppLoginPassword, "Null", "palavra-chave"},
        RuleCase{kAppLoginPassword, "DEFAULT", "palavra-chave"},
        // No password may hold a control character: a CR from a pipe could never be typed.
        RuleCase{kSaPassword, "Senha\r", "controle"},
        RuleCase{kDropPassword, "SENHA\r", "controle"}, RuleCase{kSaPassword, "a\x7f", "controle"},
        RuleCase{kDropPassword, "A\tB", "controle"}, RuleCase{kSaPassword, "Null", nullptr},
        RuleCase{kDropPassword, "DEFAULT", nullptr},
        RuleCase{kAppLoginPassword, "'; DROP DATABASE X --", "o primeiro uma letra"},
        RuleCase{kAppLoginPassword, "2024Senha", "o primeiro uma letra"},
        RuleCase{kAppLoginPassword, "Velm0ra!", "de 1 a 128 caracteres"},
        RuleCase{kAppLoginPassword, "dentro\\meio", "de 1 a 128 caracteres"},
        RuleCase{kAppLoginPassword, "cem%", "de 1 a 128 caracteres"},
        RuleCase{kAppLoginPassword, "a&b", "de 1 a 128 caracteres"},
        RuleCase{kAppLoginPassword, "aspa\"dupla", "aspas duplas"},
        RuleCase{kAppLoginPassword, "tab\tb", "controle"},
        RuleCase{kAppLoginPassword, std::string("nul\0x", 5), "NUL"},
        RuleCase{kAppLoginPassword, "del\x7f", "controle"},
        RuleCase{kAppLoginPassword, "Zł", "página de código 850"},
        RuleCase{kAppLoginPassword, "A" + std::string(128, 'b'), "128"},
        // The drop password is compared with upper-cased typed text.
        RuleCase{kDropPassword, "SEGREDO", nullptr},
        RuleCase{kDropPassword, "SEGREDO 2 ÇÃO é!", nullptr},
        RuleCase{kDropPassword, "segredo", "Use SEGREDO no lugar"},
        RuleCase{kDropPassword, "SeGrEdo1", "Use SEGREDO1 no lugar"},
        RuleCase{kDropPassword, "ação", "Use AçãO no lugar"},
        // No password may be cut at NUL, altered on its way, or outgrow a line.
        RuleCase{kSaPassword, std::string("antes\0depois", 12), "NUL"},
        RuleCase{kDropPassword, std::string("A\0", 2), "NUL"},
        RuleCase{kSaPassword, "latin1 \xe9", "UTF-8"}, RuleCase{kSaPassword, "\xc3", "UTF-8"},
        RuleCase{kSaPassword, "\xc0\xaf", "UTF-8"}, RuleCase{kSaPassword, "\xed\xa0\x80", "UTF-8"},
        RuleCase{kSaPassword, "\xf4\x90\x80\x80", "UTF-8"},
        RuleCase{kDropPassword, "\xff\xfe", "UTF-8"},
        RuleCase{kSaPassword, "\xf0\x9f\x94\x91 \xe2\x82\xac", nullptr},
        RuleCase{kSaPassword, std::string(128, 's'), nullptr},
        RuleCase{kSaPassword, std::string(129, 's'), "128 bytes"},
        RuleCase{kDropPassword, std::string(129, 'S'), "128 bytes"},
        RuleCase{kAppLoginPassword, std::string(129, 'a'), "128 bytes"},
        // The connection's password reaches the ODBC driver in a connection string: anything
        // goes but a "}" that needs braces around it, which FreeTDS 1.3 would read altered.
        RuleCase{kConnectionPassword, " a;b{=c Ação ", nullptr},
        RuleCase{kConnectionPassword, "a}b{c=d", nullptr},
        RuleCase{kConnectionPassword, "{fim", nullptr}, RuleCase{kConnectionPassword, "}", nullptr},
        RuleCase{kConnectionPassword, "a;}", "\"}\""},
        RuleCase{kConnectionPassword, "{x}", "\"}\""}, RuleCase{kConnectionPassword, "} ", "\"}\""},
        RuleCase{kConnectionPassword, "  ", "só de espaços"},
        RuleCase{kConnectionPassword, std::string("a\0b", 3), "NUL"},
        RuleCase{kConnectionPassword, std::string(129, 'c'), "128 bytes"}));

TEST(ConnectionLoginRule, RefusesWhatNoServerLoginOrDriverCouldTake) {
  struct Case {
    std::string login;
    const char* refusalPart;  // nullptr: accepted
  };
  // The login's limit counts characters, not bytes: 64 + 32 + 3 + 29 makes 128 characters but 130
  // bytes, as "ç" and "ã" take two each, and it is accepted. Blanks are judged before control
  // characters, so " \t" is called empty while "a\tb" is refused for its tab. "a;b" passes and
  // "a;}" does not, because a ";" calls for braces and a "}" may not stand inside them.
  const Case cases[] = {
      {"utilbd", nullptr},
      {" VELMORA ", nullptr},  // stored trimmed
      {"dominio\\usuário", nullptr},
      {"a;b", nullptr},
      {std::string(128, 'l'), nullptr},
      {std::string(64, 'l') + std::string(32, 'X') + "ção" + std::string(29, 'l'), nullptr},
      {"", "vazio"},
      {" \t", "vazio"},
      {std::string(129, 'l'), "128 caracteres"},
      {"a\tb", "controle"},
      {"a\x7f", "controle"},
      {"\xff", "UTF-8"},
      {"a;}", "\"}\""},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> refusal = RefusalOfConnectionLogin(c.login);
    if (c.refusalPart == nullptr) {
      EXPECT_EQ(refusal, std::nullopt) << c.login;
    } else {
      // Ends the whole loop, not just this case, so the cases after a missing refusal go unchecked
      // in that run.
      ASSERT_TRUE(refusal.has_value()) << c.login;
      EXPECT_NE(refusal->find(c.refusalPart), std::string::npos) << *refusal;
    }
  }
}

}  // namespace
}  // namespace platform::settings
