// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/local/storage/catalogue.h"
#include "platform/local/storage/password_hash.h"
#include "platform/local/storage/server_error.h"
#include "temporary_instance.h"

namespace {

using platform::local::HashPassword;
using platform::local::IsOutdatedHash;
using platform::local::PasswordMatches;

// "S3nha!" as older instances stored it: libsodium's Argon2id at its interactive limits.
constexpr const char* kArgon2idOfS3nha =
    "$argon2id$v=19$m=65536,t=2,p=1$fVyuHDOlUXtaaFyBBQTn/Q$"
    "qU2cn5a1i4h1GmnEJCbMdLHvJb2oH8eGQfQo+IMlrJU";

// One row of a table: stored is the password that gets hashed, typed is the one tried against that
// hash, and opens is the verdict expected.
struct Attempt {
  const char* stored;
  const char* typed;
  bool opens;
};

// The rows differ from the stored password by one thing at a time: letter case, a character
// missing or added, or nothing typed. An empty password is a value like any other, so it matches
// itself but not a single space.
TEST(PasswordHashTest, OnlyTheSamePasswordMatches) {
  const Attempt attempts[] = {
      {"S3nha!", "S3nha!", true}, {"S3nha!", "s3nha!", false},
      {"S3nha!", "S3nha", false}, {"S3nha!", "S3nha!!", false},
      {"S3nha!", "", false},      {"", "", true},
      {"", " ", false},           {"senha com espaço", "senha com espaço", true},
  };
  for (const Attempt& attempt : attempts) {
    const std::string hash = HashPassword(attempt.stored);
    EXPECT_EQ(PasswordMatches(hash, attempt.typed), attempt.opens)
        << attempt.stored << " / " << attempt.typed;
    EXPECT_FALSE(IsOutdatedHash(hash));
    // An empty string is found at position 0 of any text, so the search for the password in clear
    // would fail on the rows that store "".
    if (*attempt.stored) {
      EXPECT_EQ(hash.find(attempt.stored), std::string::npos);
    }
  }
}

// The two hashes differ although the password is the same, yet both match, so whatever sets them
// apart must be readable from the hash text itself.
TEST(PasswordHashTest, EachHashHasItsOwnSalt) {
  const std::string first = HashPassword("S3nha!");
  const std::string second = HashPassword("S3nha!");
  EXPECT_NE(first, second);
  EXPECT_TRUE(PasswordMatches(first, "S3nha!"));
  EXPECT_TRUE(PasswordMatches(second, "S3nha!"));
}

TEST(PasswordHashTest, ADamagedOrUnknownHashOpensNothing) {
  const std::string good = HashPassword("S3nha!");
  const std::string damaged[] = {
      good.substr(0, good.size() - 2),                     // digest cut short
      good + "00",                                         // digest too long
      "sha512$" + good.substr(good.rfind('$') + 1),        // no salt
      std::string(good).replace(good.size() - 1, 1, "g"),  // not hex
      "S3nha!",                                            // a password kept in clear
      "",
  };
  // A malformed hash has to give a plain false: an exception from PasswordMatches would fail the
  // test just as a match would.
  for (const std::string& hash : damaged) {
    EXPECT_FALSE(PasswordMatches(hash, "S3nha!")) << hash;
  }
}

// Being outdated and matching are separate answers: the old form is reported for replacement and
// still tells the right password from one in another case.
TEST(PasswordHashTest, AnOlderArgon2idHashStillMatches) {
  EXPECT_TRUE(IsOutdatedHash(kArgon2idOfS3nha));
  EXPECT_TRUE(PasswordMatches(kArgon2idOfS3nha, "S3nha!"));
  EXPECT_FALSE(PasswordMatches(kArgon2idOfS3nha, "s3nha!"));
}

// Every line of a script logs in once: a slow hash there multiplies a script's time.
TEST(PasswordHashTest, ALoginCheckIsCheap) {
  // Hashed before the clock starts, so that only the checks are timed: 200 of them within one
  // second leaves 5 ms for each on average.
  const std::string hash = HashPassword("S3nha!");
  const auto start = std::chrono::steady_clock::now();
  for (int check = 0; check < 200; ++check) ASSERT_TRUE(PasswordMatches(hash, "S3nha!"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST(PasswordHashTest, ALoginWithAnOlderHashGetsTheCheapOneOnItsNextSuccessfulLogin) {
  test::TemporaryInstance instance;
  instance.Run("EXEC sp_addlogin 'VELMORA', 'S3nha!', 'Vendas'");
  // A second view of the instance's folder, used to plant the old hash and to read back what the
  // server stored.
  platform::local::Catalogue catalogue(instance.Folder());
  EXPECT_FALSE(IsOutdatedHash(catalogue.FindLogin("VELMORA")->passwordHash.value()));
  catalogue.SetPasswordHash("VELMORA", kArgon2idOfS3nha);

  // A failed login must leave the old hash as it was, since the text typed is not the password to
  // hash anew.
  EXPECT_THROW(instance.Server().CheckLogin("VELMORA", "wrong"), platform::local::ServerError);
  EXPECT_EQ(catalogue.FindLogin("VELMORA")->passwordHash, kArgon2idOfS3nha);

  // The login is found in another letter case too, and CheckLogin returns its default database,
  // the third argument of sp_addlogin.
  EXPECT_EQ(instance.Server().CheckLogin("velmora", "S3nha!"), "Vendas");
  const std::string replaced = catalogue.FindLogin("VELMORA")->passwordHash.value();
  EXPECT_FALSE(IsOutdatedHash(replaced));
  EXPECT_TRUE(PasswordMatches(replaced, "S3nha!"));
  // Logging in again shows that the server itself accepts the hash it has just written, and the
  // next line that it still refuses a wrong password.
  EXPECT_EQ(instance.Server().CheckLogin("VELMORA", "S3nha!"), "Vendas");
  EXPECT_THROW(instance.Server().CheckLogin("VELMORA", "s3nha!"), platform::local::ServerError);
}

}  // namespace
