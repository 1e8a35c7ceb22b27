// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/local/tds/tds_bytes.h"

namespace platform::local::tds {

// What the server's browser knows of the one instance it speaks for.
struct BrowsedInstance {
  std::string computer;
  std::string instanceName;
  std::string productVersion;
  std::uint16_t port = 0;
};

// The answer (SVR_RESP, MS-SQLR 2.2.5) to a browser request: CLNT_BCAST_EX and CLNT_UCAST_EX
// for every instance, CLNT_UCAST_INST for the instance named (in any letter case); nullopt for a
// request for another instance or one the browser does not answer.
std::optional<Bytes> BrowserAnswer(const Bytes& request, const BrowsedInstance& instance);

}  // namespace platform::local::tds
