#pragma once

#include <string>
#include <string_view>

namespace platform::os {

// Converts UTF-8 text to Windows-1252. Characters the code page cannot hold, the C1 control
// characters and each ill-formed UTF-8 sequence become "?".
std::string ToWindows1252(std::string_view utf8);

}  // namespace platform::os
