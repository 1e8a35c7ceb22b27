// SPDX-License-Identifier: MIT
#include "platform/settings/drop_password_hash.h"

#include <gtest/gtest.h>

#include <string>

#include "common/text.h"
#include "platform/settings.h"

namespace platform::settings {
namespace {

// Exercises the one-way storage of the drop password: HashDropPassword turns the text into an
// Argon2id string, and DropPasswordHashMatches tells whether a typed text fits it. The first tests
// cover exact comparison, letter case and salting. The parameterised ones damage a valid hash and
// expect SettingsError, so an unreadable setting is told apart from a wrong password.
TEST(DropPasswordHashTest, MatchesOnlyTheExactPassword) {
  const std::string hash = HashDropPassword("SEGREDO");
  EXPECT_EQ(hash.rfind("$argon2id$", 0), 0U) << hash;
  EXPECT_EQ(hash.find("SEGREDO"), std::string::npos);
  EXPECT_TRUE(DropPasswordHashMatches(hash, "SEGREDO"));
  EXPECT_FALSE(DropPasswordHashMatches(hash, "SEGREDO "));
  EXPECT_FALSE(DropPasswordHashMatches(hash, "SEGRED"));
  EXPECT_FALSE(DropPasswordHashMatches(hash, "segredo"));
  EXPECT_FALSE(DropPasswordHashMatches(hash, ""));
}

TEST(DropPasswordHashTest, UpperCasedTypedTextMatchesAnUpperCaseSetting) {
  const std::string hash = HashDropPassword("SENHA ÇÃO 9");
  EXPECT_TRUE(DropPasswordHashMatches(hash, common::UpperCase("senha ÇÃO 9")));
  // UpperCase leaves ç and ã as they are, so "senha ção 9" becomes "SENHA çãO 9" and doesn't
  // match.
  EXPECT_FALSE(DropPasswordHashMatches(hash, common::UpperCase("senha ção 9")));
}

TEST(DropPasswordHashTest, EachHashHasItsOwnSalt) {
  const std::string first = HashDropPassword("SEGREDO");
  const std::string second = HashDropPassword("SEGREDO");
  EXPECT_NE(first, second);
  EXPECT_TRUE(DropPasswordHashMatches(second, "SEGREDO"));
}

class CorruptHashTest : public testing::TestWithParam<std::string> {};

TEST_P(CorruptHashTest, Raises) {
  EXPECT_THROW(DropPasswordHashMatches(GetParam(), "SEGREDO"), platform::SettingsError);
}

// Hashed once and kept, since Argon2 is slow by design and several rows start from it.
std::string ValidHash() {
  static const std::string hash = HashDropPassword("SEGREDO");
  return hash;
}

// In order: nothing, plain text, a hash cut at 40 characters, one without its last field, a memory
// cost that isn't a number, an unknown algorithm, and 200 extra characters.
INSTANTIATE_TEST_SUITE_P(Table, CorruptHashTest,
                         testing::Values(std::string(), std::string("SEGREDO"),
                                         ValidHash().substr(0, 40),
                                         ValidHash().substr(0, ValidHash().rfind('$')),
                                         common::ReplaceAll(ValidHash(), "m=65536", "m=abc"),
                                         common::ReplaceAll(ValidHash(), "$argon2id$", "$argon9$"),
                                         ValidHash() + std::string(200, 'A')));

}  // namespace
}  // namespace platform::settings
