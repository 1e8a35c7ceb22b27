// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace platform::local {

// The text with every control character (C0, DEL, C1, and the line and paragraph separators)
// written as \xNN or \uNNNN, so that what a client sent (a login name, say) cannot break or
// forge a line of the log. Ill-formed UTF-8 bytes are written as \xNN too.
std::string EscapedForLog(const std::string& text);

}  // namespace platform::local
