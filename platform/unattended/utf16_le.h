// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace platform::unattended {

// UTF-8 text as UTF-16 LE bytes, with no byte order mark; and back, from bytes with none (an odd
// last byte is dropped). What Windows keeps its task definitions and the run log in.
std::string Utf16LeBytes(const std::string& utf8);
std::string Utf8OfUtf16Le(std::string_view bytes);

}  // namespace platform::unattended
