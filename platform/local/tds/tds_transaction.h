// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/local/tds/tds_bytes.h"

namespace platform::local::tds {

// A Transaction Manager request (MS-TDS 2.2.6.9): begin, commit or rollback of the
// connection's transaction; the distributed ones are kOther.
struct TransactionRequest {
  enum class Kind { kBegin, kCommit, kRollback, kOther };
  Kind kind = Kind::kOther;
  std::uint16_t type = 0;     // the request's number as sent
  bool beginAnother = false;  // a commit or rollback that begins a new transaction
};

// Reads the request after ALL_HEADERS (at `start`); a truncated one raises ProtocolError.
TransactionRequest ParseTransactionRequest(const Bytes& payload, std::size_t start);

}  // namespace platform::local::tds
