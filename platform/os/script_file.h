// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace platform::os {

// Writes the bytes exactly as a new file, never through what already stands at the path: they go
// into a file created beside it (never following a link, never opening an existing file), which
// is then renamed over the path. So a symbolic link, or a file of another owner or with other
// names, is replaced, not written into. Something other than a file or a link at the path (a
// folder, a device) is left alone. Any failure, the closing of the file included, raises
// SystemError naming the path and the reason, and leaves nothing beside it.
void WriteScriptFile(const std::string& path, std::string_view bytes);

}  // namespace platform::os
