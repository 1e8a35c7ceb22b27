// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace platform::local {

// The largest batch file the runner reads.
inline constexpr std::uintmax_t kMaxBatchFileSize = 16 * 1024 * 1024;

// The bytes of a batch file. Raises BatchError with the interpreter's complaint when the path
// names nothing, a folder, a device or anything else that is not a plain file, or a file larger
// than kMaxBatchFileSize; stops reading one piece past that size.
std::string ReadBatchFile(const std::filesystem::path& path);

}  // namespace platform::local
