// SPDX-License-Identifier: MIT
// Transaction Manager requests as clients send them, after ALL_HEADERS.
#include <gtest/gtest.h>

#include "platform/local/tds/tds_transaction.h"
#include "tests/tds/hex.h"

namespace platform::local::tds {
namespace {

using Kind = TransactionRequest::Kind;

TEST(TransactionRequestBytes, BeginCommitAndRollbackAreReadAndOthersKnownByNumber) {
  struct Case {
    const char* bytes;
    Kind kind;
    bool beginAnother;
  };
  const Case cases[] = {
      {"0500 00 00", Kind::kBegin, false},
      {"0500 02 02 7400 3100", Kind::kBegin, false},  // READ COMMITTED, named "t1"
      {"0700 00 00", Kind::kCommit, false},
      {"0800 00 01 00 00", Kind::kRollback, true},
      {"0600 0000", Kind::kOther, false},  // promote to a distributed transaction
  };
  for (const Case& c : cases) {
    const Bytes payload = FromHex(std::string("AABB ") + c.bytes);
    const TransactionRequest request = ParseTransactionRequest(payload, 2);
    EXPECT_EQ(request.kind, c.kind) << c.bytes;
    EXPECT_EQ(request.beginAnother, c.beginAnother) << c.bytes;
  }
  EXPECT_THROW(ParseTransactionRequest(FromHex("0700"), 0), ProtocolError);
  EXPECT_THROW(ParseTransactionRequest(FromHex("0500"), 3), ProtocolError);
}

}  // namespace
}  // namespace platform::local::tds
