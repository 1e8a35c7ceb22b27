// SPDX-License-Identifier: MIT
// Makes a stand-in instance of N user databases with their files, for measuring by hand (a
// profiler, a client run against it): utilbd_bench_make_instance N FOLDER [NAMES-FILE].
// The names file gets the names as the program lists them.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "bench/fill_timing.h"
#include "bench/many_databases.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s N FOLDER [NAMES-FILE]\n", argv[0]);
    return 2;
  }
  try {
    const auto listed = bench::MakeInstanceWith(argv[2], bench::RandomNames(std::stoul(argv[1])));
    if (argc > 3) bench::WriteLines(argv[3], listed);
    std::printf("%zu user databases in %s\n", listed.size(), argv[2]);
    return EXIT_SUCCESS;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return EXIT_FAILURE;
  }
}
