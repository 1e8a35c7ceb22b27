// SPDX-License-Identifier: MIT
#include <charconv>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/os/oem_code_page.h"
#include "platform/system.h"

namespace platform::os {

// Reads the variable afresh on every call, falls back to 850 when it is unset or empty, and throws
// unless its whole text is one decimal int.
int OemCodePage() {
  const char* variable = std::getenv(kOemCodePageVariable);
  if (variable == nullptr || *variable == '\0') return 850;
  const std::string_view text(variable);
  int number = 0;
  // from_chars skips no leading spaces, and the end test refuses trailing text: "850x" parses as
  // 850 but still throws.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size()) {
    throw SystemError(std::string(kOemCodePageVariable) +
                      " deve ser o número de uma página de código, não \"" + variable + "\".");
  }
  return number;
}

}  // namespace platform::os
