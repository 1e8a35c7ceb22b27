// SPDX-License-Identifier: MIT
// Times BACKUP and RESTORE of one database, each in its own client process, against `cp` and
// `sync` of the same bytes, with the client's peak memory, and FILELISTONLY of the backup. As
// BACKUP makes a new file and RESTORE replaces one, cp makes a new file for the one and
// overwrites a file of the same size for the other.
// Runs are paired (the operation and the copy one right after the other, in alternating order)
// and the median of the pairs' ratios is checked, with the least and the most shown. Fails when
// that median is over 1.5 (or --max-ratio R), a client peaks at 64 MiB or more, or FILELISTONLY
// takes 50 ms or more (the median of --runs runs). Options: --size-mib N (64; CTest runs
// 128 with a margin for a busy machine, the figures for 1 GiB and 5 GiB come from --size-mib
// 1024 and 5120), --runs N (pairs, 3), --max-ratio R, --folder DIR, --osql PATH (another build of
// the client, to compare).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench/paired_runs.h"
#include "platform/local/engine/local_server.h"
#include "platform/local/storage/instance.h"

extern char** environ;

namespace {

constexpr double kTargetRatio = 1.5;
constexpr double kMaxPeakMiB = 64;
constexpr double kMaxFileListMilliseconds = 50;

struct Options {
  std::size_t sizeMiB = 64;
  int runs = 3;
  double maxRatio = kTargetRatio;
  std::filesystem::path folder = std::filesystem::temp_directory_path();
  std::string osql = UTILBD_OSQL_PATH;
};

Options ReadOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    if (name == "--size-mib") {
      options.sizeMiB = std::stoul(argv[i + 1]);
    } else if (name == "--runs") {
      options.runs = std::stoi(argv[i + 1]);
    } else if (name == "--max-ratio") {
      options.maxRatio = std::stod(argv[i + 1]);
    } else if (name == "--folder") {
      options.folder = argv[i + 1];
    } else if (name == "--osql") {
      options.osql = argv[i + 1];
    } else {
      throw std::invalid_argument("unknown option " + name);
    }
  }
  return options;
}

struct Measured {
  double seconds = 0;
  double peakMiB = 0;
};

// Runs a program to its end; its wall time and peak resident memory.
Measured RunTimed(const std::vector<std::string>& command, const std::string& instance) {
  std::vector<char*> arguments;
  for (const std::string& part : command) arguments.push_back(const_cast<char*>(part.c_str()));
  arguments.push_back(nullptr);
  const std::string variable = "UTILBD_INSTANCE=" + instance;
  std::vector<char*> environment;
  for (char** entry = environ; *entry; ++entry) environment.push_back(*entry);
  environment.push_back(const_cast<char*>(variable.c_str()));
  environment.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int started =
      posix_spawnp(&pid, arguments[0], &quiet, nullptr, arguments.data(), environment.data());
  posix_spawn_file_actions_destroy(&quiet);
  if (started != 0) throw std::runtime_error("cannot start " + command[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(command.back() + " failed");
  }
  return {std::chrono::duration<double>(end - start).count(),
          static_cast<double>(usage.ru_maxrss) / 1024.0};
}

void WriteRandomFile(const std::filesystem::path& file, std::size_t sizeMiB) {
  std::mt19937_64 random(20261221);
  std::vector<std::uint64_t> block((1 << 20) / sizeof(std::uint64_t));
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  for (std::size_t mib = 0; mib < sizeMiB; ++mib) {
    for (auto& word : block) word = random();
    out.write(reinterpret_cast<const char*>(block.data()),
              static_cast<std::streamsize>(block.size() * sizeof(std::uint64_t)));
  }
}

struct Comparison {
  bench::RatioSummary ratios;
  double peakMiB = 0;
};

class Bench {
 public:
  explicit Bench(const Options& options)
      : options_(options),
        root_(options.folder / ("utilbd-bench-" + std::to_string(std::random_device{}()))),
        instance_((root_ / "server").string()) {
    std::filesystem::create_directories(root_);
    Osql("EXEC SP_ADDUMPDEVICE 'DISK','BenchDEV', '" + Backup() + "'");
    WriteRandomFile(platform::local::DataFolder(instance_) / "Vendas.mdf", options.sizeMiB);
    RunTimed({"sync"}, instance_);
  }
  ~Bench() { std::filesystem::remove_all(root_); }

  Comparison BackupRuns() {
    return Compare((platform::local::DataFolder(instance_) / "Vendas.mdf").string(), false,
                   [this] { std::filesystem::remove(Backup()); },
                   [this] { return Osql("BACKUP DATABASE Vendas TO BenchDEV"); });
  }

  Comparison RestoreRuns() {
    const std::string data = platform::local::DataFolder(instance_).string();
    return Compare(
        Backup(), true, [] {},
        [&] {
          return Osql("RESTORE DATABASE Vendas FROM DISK = '" + Backup() +
                      "' WITH MOVE 'Vendas_Data' TO '" + data +
                      "/Vendas.mdf', MOVE 'Vendas_Log' TO '" + data + "/Vendas_log.LDF', REPLACE");
        });
  }

  double FileListMedianMilliseconds() {
    platform::local::LocalServer server(instance_);
    std::vector<double> times;
    for (int run = 0; run < options_.runs; ++run) {
      const auto start = std::chrono::steady_clock::now();
      server.Run("RESTORE FILELISTONLY FROM DISK = '" + Backup() + "'", {}, "master");
      const auto end = std::chrono::steady_clock::now();
      times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    return bench::Median(std::move(times));
  }

 private:
  std::string Backup() const { return (root_ / "bench.bak").string(); }

  Measured Osql(const std::string& statement) {
    return RunTimed({options_.osql, "-E", "-Q", statement}, instance_);
  }

  // Each run prepares (as removing the last run's file), syncs so that no earlier write is
  // flushed during the timing, then runs; the copy the same, with its own file.
  template <typename Prepare, typename Operation>
  Comparison Compare(const std::string& source, bool overwrite, Prepare prepare,
                     Operation operation) {
    Comparison comparison;
    const std::string copy = (root_ / "copy").string();
    std::filesystem::remove(copy);
    if (overwrite) RunTimed({"sh", "-c", "cp \"$0\" \"$1\" && sync", source, copy}, instance_);
    const auto copyRun = [&] {
      if (!overwrite) std::filesystem::remove(copy);
      RunTimed({"sync"}, instance_);
      return RunTimed({"sh", "-c", "cp \"$0\" \"$1\" && sync", source, copy}, instance_).seconds;
    };
    const auto operationRun = [&] {
      prepare();
      RunTimed({"sync"}, instance_);
      const Measured measured = operation();
      comparison.peakMiB = std::max(comparison.peakMiB, measured.peakMiB);
      return measured.seconds;
    };
    comparison.ratios = bench::PairedRatios(options_.runs, operationRun, copyRun);
    std::filesystem::remove(copy);
    return comparison;
  }

  Options options_;
  std::filesystem::path root_;
  std::string instance_;
};

bool Report(const char* name, const Comparison& comparison, const Options& options) {
  std::printf("%s of %zu MiB against cp+sync: %s; limit %.1f; peak %.1f MiB (limit %.0f)\n", name,
              options.sizeMiB, bench::Describe(comparison.ratios, options.runs).c_str(),
              options.maxRatio, comparison.peakMiB, kMaxPeakMiB);
  return comparison.ratios.median <= options.maxRatio && comparison.peakMiB < kMaxPeakMiB;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (bench::SkipUnlessOptimised("storage ratio")) return bench::kSkipped;
    const Options options = ReadOptions(argc, argv);
    Bench bench(options);
    const bool backup = Report("BACKUP", bench.BackupRuns(), options);
    const bool restore = Report("RESTORE", bench.RestoreRuns(), options);
    const double list = bench.FileListMedianMilliseconds();
    std::printf("FILELISTONLY of %zu MiB: median %.2f ms over %d runs (limit %.0f)\n",
                options.sizeMiB, list, options.runs, kMaxFileListMilliseconds);
    return backup && restore && list < kMaxFileListMilliseconds ? 0 : 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 2;
  }
}
