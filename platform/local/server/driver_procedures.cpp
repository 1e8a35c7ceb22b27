// SPDX-License-Identifier: MIT
#include "platform/local/server/driver_procedures.h"

#include "common/text.h"
#include "platform/local/storage/server_error.h"

namespace platform::local::tds {
namespace {

// Turns a driver's remote procedure call into a plan: a statement for the engine, a handle to give
// back, both or neither. PlanCall first brings the procedure's number or name to one upper-case
// name, so both ways of calling take the same branch. Prepare keeps a statement under a handle for
// later calls, which can use that handle until it is removed. A procedure without a branch of its
// own becomes an EXEC statement.
std::string ProcedureName(const RpcCall& call) {
  if (!call.procedureId) return common::UpperCase(call.procedureName);
  switch (static_cast<ProcedureId>(*call.procedureId)) {
    case ProcedureId::kExecuteSql:
      return "SP_EXECUTESQL";
    case ProcedureId::kPrepare:
      return "SP_PREPARE";
    case ProcedureId::kExecute:
      return "SP_EXECUTE";
    case ProcedureId::kPrepExec:
      return "SP_PREPEXEC";
    case ProcedureId::kUnprepare:
      return "SP_UNPREPARE";
  }
  return "";
}

// A missing parameter and a NULL one both read as an empty string.
std::string Text(const std::vector<RpcParameter>& parameters, std::size_t index) {
  if (index >= parameters.size() || !parameters[index].value) return "";
  return *parameters[index].value;
}

std::vector<RpcParameter> From(const std::vector<RpcParameter>& parameters, std::size_t first) {
  if (first >= parameters.size()) return {};
  return {parameters.begin() + static_cast<std::ptrdiff_t>(first), parameters.end()};
}

// -1 stands for text that is no number or overflows an int; handles start at 1, so it matches
// none.
int HandleNumber(const std::string& handle) {
  try {
    return std::stoi(handle);
  } catch (const std::exception&) {
    return -1;
  }
}

BoundStatement Bound(const PreparedStatements::Prepared& prepared,
                     const std::vector<RpcParameter>& values) {
  return BindParameters(prepared.statement, prepared.declared, values);
}

}  // namespace

int PreparedStatements::Prepare(const std::string& statement, const std::string& declaration) {
  // Numbers are not used again after Remove: with 1 and 2 given out and 1 removed, the next is 3.
  const int handle = next_++;
  prepared_[handle] = {statement, DeclaredNames(declaration)};
  return handle;
}

const PreparedStatements::Prepared& PreparedStatements::Find(const std::string& handle) const {
  const auto found = prepared_.find(HandleNumber(handle));
  if (found == prepared_.end()) {
    throw ServerError(8179, 16, 4, "Could not find prepared statement with handle " + handle + ".");
  }
  return found->second;
}

void PreparedStatements::Remove(const std::string& handle) {
  // Called for its error: erase alone would pass over an unknown handle in silence.
  Find(handle);
  prepared_.erase(HandleNumber(handle));
}

CallPlan PlanCall(const RpcCall& call, PreparedStatements& prepared) {
  const std::string name = ProcedureName(call);
  const auto& p = call.parameters;
  if (name == "SP_EXECUTESQL") {
    return {BindParameters(Text(p, 0), DeclaredNames(Text(p, 1)), From(p, 2)), std::nullopt};
  }
  // Parameter 0 is the place of the handle, so the declaration is at 1 and the statement at 2.
  if (name == "SP_PREPARE") return {std::nullopt, prepared.Prepare(Text(p, 2), Text(p, 1))};
  if (name == "SP_PREPEXEC") {
    const int handle = prepared.Prepare(Text(p, 2), Text(p, 1));
    return {Bound(prepared.Find(std::to_string(handle)), From(p, 3)), handle};
  }
  if (name == "SP_EXECUTE") return {Bound(prepared.Find(Text(p, 0)), From(p, 1)), std::nullopt};
  if (name == "SP_UNPREPARE") {
    prepared.Remove(Text(p, 0));
    return {};
  }
  // Passes the name as it was sent, not the upper-case copy used for comparing.
  return {ProcedureStatement(call.procedureName, p), std::nullopt};
}

}  // namespace platform::local::tds
