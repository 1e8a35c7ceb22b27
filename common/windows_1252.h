#pragma once

#include <string>
#include <string_view>

namespace common {

// Converts UTF-8 text to Windows-1252, the code page of the scripts. Characters the code page
// cannot hold, the C1 control characters and each ill-formed UTF-8 sequence become "?".
std::string Utf8ToWindows1252(std::string_view utf8);

// Text in Windows-1252 turned into UTF-8. The five bytes the code page leaves undefined become
// the control characters of the same number, as Windows converts them.
std::string Windows1252ToUtf8(std::string_view text);

}  // namespace common
