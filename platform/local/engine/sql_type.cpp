// SPDX-License-Identifier: MIT
#include "platform/local/engine/sql_type.h"

#include <map>

namespace platform::local {

std::vector<SqlType> TypesOfNamedColumns(const std::vector<std::string>& names) {
  using Kind = SqlType::Kind;
  static const std::map<std::string, SqlType> kTypes = {
      {"CATALOG_NAME", {Kind::kNVarChar, 128}},
      {"DESCRIPTION", {Kind::kNVarChar, 1}},
      {"LogicalName", {Kind::kNVarChar, 128}},
      {"PhysicalName", {Kind::kNVarChar, 260}},
      {"Type", {Kind::kChar, 1}},
      {"FileGroupName", {Kind::kNVarChar, 128}},
      {"Size", {Kind::kNumeric, 20}},
      {"MaxSize", {Kind::kNumeric, 20}},
  };
  std::vector<SqlType> types;
  for (const std::string& name : names) {
    const auto known = kTypes.find(name);
    types.push_back(known != kTypes.end() ? known->second : SqlType{Kind::kNVarChar, 4000});
  }
  return types;
}

}  // namespace platform::local
