// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "wire_fixture.h"

namespace test {

// What FreeTDS did when it logged in to an instance as VELMORA and listed the databases twice in
// one session: how many of those lists held the instance's two databases, and what it said.
struct FreeTdsListing {
  int listings = 0;
  std::string transcript;
};

// Through FreeTDS with its "encryption" setting (off, request or require): tsql on Linux; on
// Windows its ODBC driver, which Wine's ODBC reaches on the host (the odbcinst.ini of the tests
// names it). nullopt when this machine lacks the client.
std::optional<FreeTdsListing> ListTwiceThroughFreeTds(WireInstance& instance,
                                                      const std::string& encryption);

}  // namespace test
