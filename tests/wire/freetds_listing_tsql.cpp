// SPDX-License-Identifier: MIT
#include <fstream>

#include "freetds_listing.h"
#include "tool_run.h"

namespace test {

std::optional<FreeTdsListing> ListTwiceThroughFreeTds(WireInstance& instance,
                                                      const std::string& encryption) {
  // CMake gives a program it did not find a path ending in NOTFOUND.
  if (std::string(UTILBD_TSQL_PATH).find("NOTFOUND") != std::string::npos) return std::nullopt;
  const std::filesystem::path conf = instance.Folder() / "freetds.conf";
  // The temporary stream closes at the end of this statement, so the file is complete before tsql
  // reads it through FREETDSCONF.
  std::ofstream(conf) << "[global]\n\tencryption = " << encryption << "\n";
  const ToolResult result = RunTool(
      UTILBD_TSQL_PATH,
      {"-H", "127.0.0.1", "-p", std::to_string(instance.Port()), "-U", kLogin, "-P", kPassword},
      ListQuery() + "go\n" + ListQuery() + "go\nexit\n", {{"FREETDSCONF", conf.string()}});
  FreeTdsListing listing{0, result.out};
  // tsql prints this line after each result of two rows, so its occurrences count the good
  // listings, from 0 to 2.
  for (std::size_t at = result.out.find("(2 rows affected)"); at != std::string::npos;
       at = result.out.find("(2 rows affected)", at + 1)) {
    ++listing.listings;
  }
  return listing;
}

}  // namespace test
