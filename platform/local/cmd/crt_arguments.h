// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::local {

// Splits a command tail into arguments by the Microsoft C runtime's rules: blanks and tabs
// separate outside quotes; a double quote toggles quoting; inside quotes "" is one literal
// quote; 2n backslashes before a quote give n backslashes and the quote acts, 2n+1 give n and
// a literal quote; other backslashes stand for themselves.
std::vector<std::string> SplitCrtArguments(std::string_view commandTail);

}  // namespace platform::local
