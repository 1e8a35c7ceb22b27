#pragma once

#include <string>
#include <string_view>

namespace platform::local {

// Text in Windows-1252 turned into UTF-8. The five bytes the code page leaves undefined become
// the control characters of the same number, as Windows converts them.
std::string Windows1252ToUtf8(std::string_view text);

}  // namespace platform::local
