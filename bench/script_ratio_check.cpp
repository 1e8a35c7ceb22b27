// SPDX-License-Identifier: MIT
// Times the empty-database script the program writes (the batch runner with its client calls:
// drop, create, the application login, its user and its seven roles) on an instance of N user
// databases made with their files, against the same script on a fresh instance, in paired runs,
// and fails when the median ratio is over the limit.
// Usage: utilbd_bench_script_check [N [LIMIT [PAIRS]]]   (defaults 10000, 2.5 and 9; the target
// is 2 at 100,000, the limit leaves room for a busy machine)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/child_process.h"
#include "bench/fill_timing.h"
#include "bench/many_databases.h"
#include "bench/paired_runs.h"
#include "catalogue/server_facts.h"
#include "platform/local/engine/local_server.h"
#include "scripts/login_options.h"
#include "scripts/placeholder_text.h"
#include "scripts/script_client.h"
#include "scripts/script_environment.h"
#include "scripts/script_values.h"
#include "scripts/server_template.h"
#include "scripts/templates.h"

namespace {

constexpr std::size_t kDefaultDatabases = 10'000;
constexpr double kDefaultLimit = 2.5;
constexpr int kDefaultPairs = 9;

constexpr const char* kDatabase = "VENDAS";
constexpr const char* kLoginPassword = "Entrada#2024";

// The empty-database script as the program writes it for kDatabase on the stand-in (the server
// named after this computer), logging in with -E, with the line end the writer adds.
std::string EmptyDatabaseScript() {
  const catalogue::ServerFacts server;
  scripts::PlaceholderText text(
      scripts::TemplateFor(scripts::acmCriaBaseVazia, scripts::kOsqlClient, server));
  text.Replace("NOME_BASE", scripts::EscapedForBatch(kDatabase))
      .Replace("PARAMETRO_LOGIN", scripts::kWindowsLogin)
      .Replace("SENHA_LOGIN", "%" + std::string(scripts::kAppLoginPasswordVariable) + "%");
  return scripts::GuardedScript(scripts::FillServer(text, server).Str(),
                                std::string(scripts::kWindowsLogin), true) +
         "\r\n";
}

// A script whose guard stopped it exits as well as one that ran: the login it makes says which.
void CheckScriptRan(const std::string& instance) {
  const std::string failure = "the script did not make the login VELMORA on " + instance;
  try {
    platform::local::LocalServer server(instance);
    if (server.CheckLogin("VELMORA", kLoginPassword) == kDatabase) return;
  } catch (const std::exception& error) {
    throw std::runtime_error(failure + ": " + error.what());
  }
  throw std::runtime_error(failure);
}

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
    std::ofstream(script, std::ios::binary) << EmptyDatabaseScript();
    // What the program's launch adds to the runner's environment for a -E login.
    setenv(std::string(scripts::kAppLoginPasswordVariable).c_str(), kLoginPassword, 1);
    RunScript(script, large);
    RunScript(script, fresh);
    CheckScriptRan(large);
    CheckScriptRan(fresh);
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
