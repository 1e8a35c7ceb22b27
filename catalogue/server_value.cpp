// SPDX-License-Identifier: MIT
#include "catalogue/server_value.h"

#include "catalogue/query.h"
#include "common/text.h"

namespace catalogue {

std::optional<std::string> SingleValue(platform::Connection& connection, std::string_view text,
                                       std::string_view column) {
  Query query(connection, std::string(text));
  query.Open();
  if (query.Eof()) return std::nullopt;
  std::string value = common::Trim(query.FieldAsText(column));
  if (value.empty()) return std::nullopt;
  return value;
}

std::string WithoutFinalSeparator(std::string folder) {
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder;
}

}  // namespace catalogue
