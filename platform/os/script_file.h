// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace platform::os {

// Writes the bytes exactly, creating or replacing the file; any failure, the closing of the
// file included, raises SystemError naming the path and the reason.
void WriteFileBytes(const std::string& path, std::string_view bytes);

}  // namespace platform::os
