// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/local/tds/tds_bytes.h"

namespace platform::local::tds {

// The procedures a driver calls by number (MS-TDS 2.2.6.6).
enum class ProcedureId : std::uint16_t {
  kExecuteSql = 10,
  kPrepare = 11,
  kExecute = 12,
  kPrepExec = 13,
  kUnprepare = 15,
};

// A parameter as text: numbers in decimal, bits as 0 or 1, NULL as nullopt.
struct RpcParameter {
  std::string name;  // with its "@", or empty
  bool output = false;
  std::optional<std::string> value;
  // A type the protocol has and the engine's statements do not take ("float", "varbinary",
  // "date", ...): its value was read past, not kept.
  std::string untakenType;
};

struct RpcCall {
  std::optional<std::uint16_t> procedureId;
  std::string procedureName;
  std::vector<RpcParameter> parameters;
};

// Where a request's own data begins: after ALL_HEADERS, which 7.2 and later put first.
std::size_t RequestDataStart(const Bytes& payload, int level);

// The calls of an RPC request from `start`. Raises ProtocolError for a call that leaves the
// message or uses a type the protocol does not have.
std::vector<RpcCall> ParseRpcRequest(const Bytes& payload, std::size_t start);

}  // namespace platform::local::tds
