// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <string>
#include <vector>

namespace test {

// A batch file as the Windows command interpreter and the client would read it: one entry per
// line, each the words of the line once the interpreter has expanded "%" and looked for its
// operators, and the client has split its command line. The statement after "-Q" is given as
// its SQL tokens: 'texts' decoded (with their quotes), names, and single signs.
using ReadLine = std::vector<std::string>;

// An operator (& | < >) outside double quotes reads as the word "<operator>".
std::vector<ReadLine> ReadBatch(const std::string& text,
                                const std::map<std::string, std::string>& variables);

}  // namespace test
