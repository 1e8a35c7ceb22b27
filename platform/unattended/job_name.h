// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>

namespace platform::unattended {

// A job's name as a scheduler takes it: `form` itself when it has at most `most` bytes; else its
// start, cut neither inside a character nor inside a "\xHH" escape, then "-" and eight hex digits
// of a hash of the whole form, so two long names stay two names.
std::string CappedName(const std::string& form, std::size_t most);

}  // namespace platform::unattended
