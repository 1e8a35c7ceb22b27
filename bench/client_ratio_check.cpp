// SPDX-License-Identifier: MIT
// Times one utilbd-osql call answering the database list against one sqlite3 call answering the
// same from the same catalogue file, on an instance of N user databases made with their files,
// in paired runs, and fails when the median ratio is over the limit: a script runs the client
// once a line. Usage: utilbd_bench_client_check [N [LIMIT [PAIRS]]] (defaults 10000, 2.2 and
// 41; the target is 1.5, the limit leaves room for a busy machine).
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "bench/child_process.h"
#include "bench/fill_timing.h"
#include "bench/many_databases.h"
#include "bench/paired_runs.h"
#include "catalogue/database_list.h"
#include "platform/local/storage/instance.h"

namespace {

constexpr std::size_t kDefaultDatabases = 10'000;
constexpr double kDefaultLimit = 2.2;
constexpr int kDefaultPairs = 41;

constexpr const char* kSqliteListQuery =
    "SELECT name AS CATALOG_NAME, NULL AS DESCRIPTION FROM databases "
    "WHERE is_system = 0 ORDER BY name";

double Seconds(const std::vector<std::string>& command) {
  return std::chrono::duration<double>(bench::TimeRun(command)).count();
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (bench::SkipUnlessOptimised("client ratio")) return bench::kSkipped;
    const std::size_t count = argc > 1 ? std::stoul(argv[1]) : kDefaultDatabases;
    const double limit = argc > 2 ? std::stod(argv[2]) : kDefaultLimit;
    const int pairs = argc > 3 ? std::stoi(argv[3]) : kDefaultPairs;
    const bench::ScratchFolder folder;
    const std::string instance = folder.Path() + "/instance";
    const auto listed = bench::MakeInstanceWith(instance, bench::RandomNames(count));
    setenv("UTILBD_INSTANCE", instance.c_str(), 1);
    const std::vector<std::string> client = {UTILBD_OSQL_PATH, "-E", "-Q",
                                             std::string(catalogue::kDatabaseListQuery)};
    const std::vector<std::string> sqlite = {"sqlite3", "-readonly",
                                             platform::local::CatalogueFile(instance).string(),
                                             kSqliteListQuery};
    Seconds(client);
    Seconds(sqlite);
    const bench::RatioSummary summary = bench::PairedRatios(
        pairs, [&] { return Seconds(client); }, [&] { return Seconds(sqlite); });
    std::printf("%zu databases, one call, utilbd-osql / sqlite3: %s; limit %.2f\n", listed.size(),
                bench::Describe(summary, pairs).c_str(), limit);
    return summary.median <= limit ? EXIT_SUCCESS : EXIT_FAILURE;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return EXIT_FAILURE;
  }
}
