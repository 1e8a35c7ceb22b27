// SPDX-License-Identifier: MIT
#include "platform/local/engine/procedure_call.h"

#include <array>
#include <string_view>

#include "common/text.h"
#include "platform/local/engine/backup_statements.h"
#include "platform/local/engine/security_procedures.h"
#include "platform/local/storage/server_error.h"

namespace platform::local {

namespace {

// Parameters beyond parameterCount are empty views, so loops must stop at that count and not at
// the array's size. The required parameters are the first requiredCount ones.
struct Procedure {
  std::string_view name;
  std::array<std::string_view, 4> parameters;
  std::size_t parameterCount;
  std::size_t requiredCount;
  void (*run)(const StatementContext&, const ProcedureArguments&);
};

// Only sp_addlogin has optional parameters: one of its four is required. A new entry also needs
// the array's size raised.
constexpr std::array<Procedure, 7> kProcedures = {{
    {"sp_addlogin", {"@loginame", "@passwd", "@defdb", "@deflanguage"}, 4, 1, RunAddLogin},
    {"sp_defaultdb", {"@loginame", "@defdb"}, 2, 2, RunDefaultDatabase},
    {"sp_adduser", {"@loginame"}, 1, 1, RunAddUser},
    {"sp_addrolemember", {"@rolename", "@membername"}, 2, 2, RunAddRoleMember},
    {"sp_change_users_login",
     {"@Action", "@UserNamePattern", "@LoginName"},
     3,
     3,
     RunChangeUsersLogin},
    {"sp_addumpdevice", {"@devtype", "@logicalname", "@physicalname"}, 3, 3, RunAddDumpDevice},
    {"sp_dropdevice", {"@logicalname"}, 1, 1, RunDropDevice},
}};

// The reference points into the constant table, so it stays valid for the whole run.
const Procedure& FindProcedure(const std::string& name) {
  for (const Procedure& procedure : kProcedures) {
    if (common::EqualsIgnoringAsciiCase(name, procedure.name)) return procedure;
  }
  throw errors::UnknownProcedure(name);
}

}  // namespace

void RunProcedure(const StatementContext& context, const ProcedureCall& call) {
  const Procedure& procedure = FindProcedure(call.name);
  // Errors use the table's spelling, whatever case the caller wrote.
  const std::string name(procedure.name);
  if (call.arguments.size() > procedure.parameterCount) throw errors::TooManyArguments(name);
  if (call.arguments.size() < procedure.requiredCount) {
    // Arguments are positional, so their count is the index of the first missing one:
    // sp_addrolemember with one argument reports parameters[1], "@membername".
    throw errors::MissingArgument(name, std::string(procedure.parameters[call.arguments.size()]));
  }
  ProcedureArguments arguments = call.arguments;
  // Pads with nullopt so that a procedure can index each of its parameters: sp_addlogin called
  // with two arguments receives four entries, the last two empty.
  arguments.resize(procedure.parameterCount);
  procedure.run(context, arguments);
}

ProcedureSignature SignatureOf(const std::string& name) {
  const Procedure& procedure = FindProcedure(name);
  ProcedureSignature signature{std::string(procedure.name), {}};
  for (std::size_t i = 0; i < procedure.parameterCount; ++i) {
    signature.parameters.emplace_back(procedure.parameters[i]);
  }
  return signature;
}

}  // namespace platform::local
