// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "platform/database.h"
#include "platform/local/tds/tds_rpc.h"

namespace platform::local::tds {

// A statement for the engine: its text with ":name" markers and their values.
struct BoundStatement {
  std::string text;
  platform::Parameters parameters;
};

// The parameter names of a declaration such as "@P1 nvarchar(7),@P2 int", in order.
std::vector<std::string> DeclaredNames(const std::string& declaration);

// The statement with each declared @name (outside quotes and brackets) made a marker bound to
// its value: the value passed by that name, else the one in its position. A NULL value stands
// as NULL. Raises ServerError 8178 for a declared parameter without a value.
BoundStatement BindParameters(const std::string& statement,
                              const std::vector<std::string>& declared,
                              const std::vector<RpcParameter>& values);

// "EXEC name" with the values as bound arguments, for a procedure called by its name: a value
// passed by a parameter's name takes that parameter's place. Raises ServerError 2812 for a name
// that is not one, 8145 for a parameter name the procedure does not have and 8143 for a place
// given twice.
BoundStatement ProcedureStatement(const std::string& name, const std::vector<RpcParameter>& values);

}  // namespace platform::local::tds
