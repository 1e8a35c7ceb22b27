// SPDX-License-Identifier: MIT
// Times utilbd from its start to its window being mapped on a virtual X display, with an
// instance of N user databases made with their files, against a bare Qt window holding the same
// N names, in paired runs, and fails when the median ratio is over the limit.
// Usage: utilbd_bench_startup_check [N [LIMIT [PAIRS]]]   (defaults: 10000, 2.0 and 11, as
// CTest runs it; the targets are 1.3 at 10,000, 2 at 100,000 and 3 at 300,000, the default limit
// leaves room for a busy two-core machine)
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "bench/child_process.h"
#include "bench/fill_timing.h"
#include "bench/many_databases.h"
#include "bench/paired_runs.h"
#include "bench/x_display.h"

namespace {

constexpr std::size_t kDefaultDatabases = 10'000;
constexpr double kDefaultLimit = 2.0;
constexpr int kDefaultPairs = 11;
constexpr std::chrono::seconds kWindowTimeout{60};

struct Program {
  const char* label;
  std::vector<std::string> command;
};

double Measure(bench::MapWatcher& watcher, const Program& program) {
  const bench::MappedWindow window = watcher.TimeToFirstWindow(program.command, kWindowTimeout);
  // Anything else (a message box) means the program did not start as it should.
  if (window.width != 360 || window.height != 139) {
    throw std::runtime_error(std::string(program.label) + " mapped a " +
                             std::to_string(window.width) + "x" + std::to_string(window.height) +
                             " window, not its main window");
  }
  return std::chrono::duration<double>(window.elapsed).count();
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (bench::SkipUnlessOptimised("start-up ratio")) return bench::kSkipped;
    const std::size_t count = argc > 1 ? std::stoul(argv[1]) : kDefaultDatabases;
    const double limit = argc > 2 ? std::stod(argv[2]) : kDefaultLimit;
    const int pairs = argc > 3 ? std::stoi(argv[3]) : kDefaultPairs;
    const bench::ScratchFolder folder;
    const std::string instance = folder.Path() + "/instance";
    const std::string namesFile = folder.Path() + "/names.txt";
    const auto listed = bench::MakeInstanceWith(instance, bench::RandomNames(count));
    bench::WriteLines(namesFile, listed);

    const bench::VirtualDisplay display;
    setenv("DISPLAY", display.Name().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("UTILBD_INSTANCE", instance.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder.Path() + "/config").c_str(), 1);
    // The users' locale: its collation makes the sort of the names dearer than the C locale's.
    setenv("LANG", "pt_BR.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_COLLATE");
    bench::MapWatcher watcher(display.Name());
    const Program utilbd{"utilbd", {UTILBD_PROGRAM_PATH}};
    const Program bare{"bare window", {UTILBD_BARE_WINDOW_PATH, namesFile}};
    // The first run of each only warms the caches.
    Measure(watcher, utilbd);
    Measure(watcher, bare);
    const bench::RatioSummary summary = bench::PairedRatios(
        pairs, [&] { return Measure(watcher, utilbd); }, [&] { return Measure(watcher, bare); });
    std::printf("%zu databases, start-up to the window, utilbd / bare window: %s; limit %.2f\n",
                listed.size(), bench::Describe(summary, pairs).c_str(), limit);
    return summary.median <= limit ? EXIT_SUCCESS : EXIT_FAILURE;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return EXIT_FAILURE;
  }
}
