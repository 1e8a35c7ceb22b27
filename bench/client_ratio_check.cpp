// SPDX-License-Identifier: MIT
// Times one utilbd-osql call answering the database list against one sqlite3 call answering the
// same from a catalogue file of the same size, and fails when the client is too slow: a script
// runs the client once a line. Aimed at 2x; the limit leaves room for a busy machine.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "bench/child_process.h"
#include "catalogue/database_list.h"

namespace {

constexpr int kRuns = 60;
constexpr double kTargetRatio = 2.0;
constexpr double kMaxRatio = 3.0;

// The instance's first state: four system databases and two user ones.
constexpr const char* kSimilarCatalogue = R"sql(
CREATE TABLE databases(
  name TEXT PRIMARY KEY COLLATE NOCASE, is_system INTEGER NOT NULL,
  data_logical_name TEXT NOT NULL, data_path TEXT NOT NULL,
  log_logical_name TEXT NOT NULL, log_path TEXT NOT NULL);
INSERT INTO databases VALUES
  ('master', 1, 'master', 'Data/master.mdf', 'mastlog', 'Data/mastlog.ldf'),
  ('model', 1, 'modeldev', 'Data/model.mdf', 'modellog', 'Data/modellog.ldf'),
  ('msdb', 1, 'MSDBData', 'Data/msdbdata.mdf', 'MSDBLog', 'Data/msdblog.ldf'),
  ('tempdb', 1, 'tempdev', 'Data/tempdb.mdf', 'templog', 'Data/templog.ldf'),
  ('Vendas', 0, 'Vendas', 'Data/Vendas.mdf', 'Vendas_log', 'Data/Vendas_log.LDF'),
  ('estoque', 0, 'estoque', 'Data/estoque.mdf', 'estoque_log', 'Data/estoque_log.LDF');
)sql";

constexpr const char* kSqliteListQuery =
    "SELECT name AS CATALOG_NAME, NULL AS DESCRIPTION FROM databases "
    "WHERE is_system = 0 ORDER BY name";

}  // namespace

int main() {
  try {
    const bench::ScratchFolder folder;
    setenv("UTILBD_INSTANCE", (folder.Path() + "/instance").c_str(), 1);
    const std::string similar = folder.Path() + "/similar.sqlite";
    const std::vector<std::string> client = {UTILBD_OSQL_PATH, "-E", "-Q",
                                             std::string(catalogue::kDatabaseListQuery)};
    const std::vector<std::string> sqlite = {"sqlite3", "-readonly", similar, kSqliteListQuery};
    bench::TimeRun({"sqlite3", similar, kSimilarCatalogue});
    bench::TimeRun(client);  // creates the instance
    std::vector<std::chrono::nanoseconds> clientTimes;
    std::vector<std::chrono::nanoseconds> sqliteTimes;
    for (int run = 0; run < kRuns; ++run) {
      clientTimes.push_back(bench::TimeRun(client));
      sqliteTimes.push_back(bench::TimeRun(sqlite));
    }
    const double clientMs = bench::Milliseconds(bench::Fastest(clientTimes));
    const double sqliteMs = bench::Milliseconds(bench::Fastest(sqliteTimes));
    const double ratio = clientMs / sqliteMs;
    std::printf(
        "one call: utilbd-osql %.2f ms (median %.2f), sqlite3 %.2f ms (median %.2f), "
        "fastest of %d; ratio %.2f (target %.1f, limit %.1f)\n",
        clientMs, bench::Milliseconds(bench::Median(clientTimes)), sqliteMs,
        bench::Milliseconds(bench::Median(sqliteTimes)), kRuns, ratio, kTargetRatio, kMaxRatio);
    return ratio < kMaxRatio ? EXIT_SUCCESS : EXIT_FAILURE;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return EXIT_FAILURE;
  }
}
