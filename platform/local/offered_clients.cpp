// SPDX-License-Identifier: MIT
#include "platform/local/offered_clients.h"

#include <cstdlib>
#include <string_view>

#include "common/text.h"

namespace platform::local {

// Tells whether a command is OSQL or SQLCMD, in any letter case, and is on the comma-separated
// list in UTILBD_CLIENTS. Without that variable both are offered; when it is set but empty,
// neither is.
bool StandInOffersClient(const std::string& command) {
  const bool known = common::EqualsIgnoringAsciiCase(command, "OSQL") ||
                     common::EqualsIgnoringAsciiCase(command, "SQLCMD");
  if (!known) return false;
  const char* offered = std::getenv("UTILBD_CLIENTS");
  if (offered == nullptr) return true;
  std::string_view rest = offered;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    // For the last entry comma is npos, and substr then takes all that is left.
    if (common::EqualsIgnoringAsciiCase(common::Trim(rest.substr(0, comma)), command)) return true;
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace platform::local
