// SPDX-License-Identifier: MIT
// Times utilbd from its start to its window being mapped on a virtual X display, with an
// instance of N user databases, against a bare Qt window holding the same N names, and fails
// when utilbd takes more than the limit times as long.
// Usage: utilbd_bench_startup_check [N [LIMIT]]   (defaults: 10000 and 1.7, aimed at 1.3;
// the margin is for a busy machine)
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "bench/child_process.h"
#include "bench/fill_timing.h"
#include "bench/many_databases.h"
#include "bench/x_display.h"

namespace {

constexpr std::size_t kDefaultDatabases = 10'000;
constexpr double kDefaultLimit = 1.7;
constexpr int kRuns = 11;
constexpr std::chrono::seconds kWindowTimeout{60};

struct Program {
  const char* label;
  std::vector<std::string> command;
  std::vector<std::chrono::nanoseconds> times;
};

void Measure(bench::MapWatcher& watcher, Program& program) {
  const bench::MappedWindow window = watcher.TimeToFirstWindow(program.command, kWindowTimeout);
  // Anything else (a message box) means the program did not start as it should.
  if (window.width != 360 || window.height != 139) {
    throw std::runtime_error(std::string(program.label) + " mapped a " +
                             std::to_string(window.width) + "x" + std::to_string(window.height) +
                             " window, not its main window");
  }
  program.times.push_back(window.elapsed);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::size_t count = argc > 1 ? std::stoul(argv[1]) : kDefaultDatabases;
    const double limit = argc > 2 ? std::stod(argv[2]) : kDefaultLimit;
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
    Program utilbd{"utilbd", {UTILBD_PROGRAM_PATH}, {}};
    Program bare{"bare window", {UTILBD_BARE_WINDOW_PATH, namesFile}, {}};
    for (int run = 0; run <= kRuns; ++run) {
      Measure(watcher, utilbd);
      Measure(watcher, bare);
    }
    // The first run of each only warms the caches.
    utilbd.times.erase(utilbd.times.begin());
    bare.times.erase(bare.times.begin());
    const double ratio = bench::Milliseconds(bench::Fastest(utilbd.times)) /
                         bench::Milliseconds(bench::Fastest(bare.times));
    std::printf(
        "%zu databases, to the window: utilbd %.1f ms (median %.1f), bare window %.1f ms "
        "(median %.1f), fastest of %d; ratio %.2f (limit %.2f)\n",
        listed.size(), bench::Milliseconds(bench::Fastest(utilbd.times)),
        bench::Milliseconds(bench::Median(utilbd.times)),
        bench::Milliseconds(bench::Fastest(bare.times)),
        bench::Milliseconds(bench::Median(bare.times)), kRuns, ratio, limit);
    return ratio < limit ? EXIT_SUCCESS : EXIT_FAILURE;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return EXIT_FAILURE;
  }
}
