// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/database.h"

namespace catalogue {

// The first row's value of `column` in the answer to `text`, trimmed; nullopt when there is no
// row or the value is blank. Raises platform::DatabaseError when the server does not answer.
std::optional<std::string> SingleValue(platform::Connection& connection, std::string_view text,
                                       std::string_view column);

// "D:\\Dados\\" as the server may give a folder: the scripts append "\\NAME.mdf" themselves.
std::string WithoutFinalSeparator(std::string folder);

}  // namespace catalogue
