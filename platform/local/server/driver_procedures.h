// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/local/server/rpc_binding.h"
#include "platform/local/tds/tds_rpc.h"

namespace platform::local::tds {

// A connection's statements prepared by sp_prepare or sp_prepexec, by handle.
class PreparedStatements {
 public:
  struct Prepared {
    std::string statement;
    std::vector<std::string> declared;
  };

  int Prepare(const std::string& statement, const std::string& declaration);
  // Raise ServerError 8179 for a handle not prepared on this connection.
  const Prepared& Find(const std::string& handle) const;
  void Remove(const std::string& handle);

 private:
  std::map<int, Prepared> prepared_;
  int next_ = 1;
};

// What an RPC asks: the statement to run in the engine (none for sp_prepare and sp_unprepare)
// and the handle a prepare returns as its output parameter.
struct CallPlan {
  std::optional<BoundStatement> statement;
  std::optional<int> handle;
};

// sp_executesql, sp_prepare, sp_execute, sp_prepexec and sp_unprepare, by number or by name;
// any other name is a procedure called with its parameters. Raises ServerError.
CallPlan PlanCall(const RpcCall& call, PreparedStatements& prepared);

}  // namespace platform::local::tds
