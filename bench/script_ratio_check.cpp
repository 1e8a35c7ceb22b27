// SPDX-License-Identifier: MIT
// Times the empty-database script the program writes (the batch runner with its client calls:
// drop, create, the application login, its user and its seven roles) on an instance of N user
// databases made with their files, against the same script on a fresh instance, in paired runs,
// and fails when the median ratio is over the limit.
// Usage: utilbd_bench_script_check [N [LIMIT [PAIRS]]]   (defaults 10000, 2.5 and 9; the target
// is 2 at 100,000, the limit leaves room for a busy machine)
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "bench/child_process.h"
#include "bench/fill_timing.h"
#include "bench/many_databases.h"
#include "bench/paired_runs.h"

namespace {

constexpr std::size_t kDefaultDatabases = 10'000;
constexpr double kDefaultLimit = 2.5;
constexpr int kDefaultPairs = 9;

// As the program writes it for VENDAS, logging in with -E.
constexpr const char* kEmptyDatabaseScript =
    "OSQL -E -Q \"DROP DATABASE VENDAS\"\r\n"
    "OSQL -E -Q \"CREATE DATABASE VENDAS\"\r\n"
    "@OSQL -E -Q \"SP_ADDLOGIN \"VELMORA\", \"%UTILBD_LOGIN_PASSWORD%\", \"VENDAS\", "
    "\"BRAZILIAN\"\"\r\n"
    "OSQL -E -d VENDAS -Q \"SP_ADDUSER \"VELMORA\"\"\r\n"
    "OSQL -E -d VENDAS -Q \"SP_ADDROLEMEMBER \"DB_OWNER\", \"VELMORA\"\"\r\n"
    "OSQL -E -d VENDAS -Q \"SP_ADDROLEMEMBER \"DB_DATAREADER\", \"VELMORA\"\"\r\n"
    "OSQL -E -d VENDAS -Q \"SP_ADDROLEMEMBER \"DB_DATAWRITER\", \"VELMORA\"\"\r\n"
    "OSQL -E -d VENDAS -Q \"SP_ADDROLEMEMBER \"DB_ACCESSADMIN\", \"VELMORA\"\"\r\n"
    "OSQL -E -d VENDAS -Q \"SP_ADDROLEMEMBER \"DB_SECURITYADMIN\", \"VELMORA\"\"\r\n"
    "OSQL -E -d VENDAS -Q \"SP_ADDROLEMEMBER \"DB_DDLADMIN\", \"VELMORA\"\"\r\n"
    "OSQL -E -d VENDAS -Q \"SP_ADDROLEMEMBER \"DB_BACKUPOPERATOR\", \"VELMORA\"\"\r\n"
    "PAUSE\r\n";

double RunScript(const std::string& script, const std::string& instance) {
  setenv("UTILBD_INSTANCE", instance.c_str(), 1);
  return std::chrono::duration<double>(bench::TimeRun({UTILBD_CMD_PATH, script})).count();
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (bench::SkipUnlessOptimised("empty-database script ratio")) return bench::kSkipped;
    const std::size_t count = argc > 1 ? std::stoul(argv[1]) : kDefaultDatabases;
    const double limit = argc > 2 ? std::stod(argv[2]) : kDefaultLimit;
    const int pairs = argc > 3 ? std::stoi(argv[3]) : kDefaultPairs;
    const bench::ScratchFolder folder;
    const std::string large = folder.Path() + "/large";
    const std::string fresh = folder.Path() + "/fresh";
    const auto listed = bench::MakeInstanceWith(large, bench::RandomNames(count));
    bench::MakeInstanceWith(fresh, {});
    const std::string script = folder.Path() + "/GeraBaseVazia.bat";
    std::ofstream(script, std::ios::binary) << kEmptyDatabaseScript;
    setenv("UTILBD_LOGIN_PASSWORD", "Entrada#2024", 1);
    RunScript(script, large);
    RunScript(script, fresh);
    const bench::RatioSummary summary = bench::PairedRatios(
        pairs, [&] { return RunScript(script, large); }, [&] { return RunScript(script, fresh); });
    std::printf("%zu databases, empty-database script, against a fresh instance: %s; limit %.2f\n",
                listed.size(), bench::Describe(summary, pairs).c_str(), limit);
    return summary.median <= limit ? EXIT_SUCCESS : EXIT_FAILURE;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return EXIT_FAILURE;
  }
}
