// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>

namespace platform::local::tls {

// Writes the text as the file at the path, made whole beside it and then renamed into place, so
// that a start cut short leaves no half file. It is its owner's alone from its first byte (0600;
// on Windows the folder's own permissions, as the program's other private files). A failure
// raises TlsError naming the file.
void WritePrivateFile(const std::filesystem::path& path, const std::string& text);

}  // namespace platform::local::tls
