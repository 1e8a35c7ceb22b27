// SPDX-License-Identifier: MIT
// What the tests of utilbd-backup read and do to the files of a backup folder, and how they
// see a run they stopped.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace test {

inline std::string Read(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The text's lines, without their line breaks (the log's is CR LF on Windows).
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    if (line.ends_with('\r')) line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Waits, a bounded time, for the process to stand stopped (state T in /proc).
inline bool WaitUntilStopped(std::int64_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string stat = Read("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t end = stat.rfind(')');
    if (end != std::string::npos && stat.compare(end, 3, ") T") == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Four bytes overwritten in the middle of the file, among the database's pages.
inline void DamageMidFile(const std::filesystem::path& path) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekg(0, std::ios::end);
  file.seekp(static_cast<std::streamoff>(file.tellg()) / 2);
  file.write("\xDE\xAD\xBE\xEF", 4);
  ASSERT_TRUE(file.flush()) << "not damaged: " << path;
}

// Files that are not Vendas's backups, however alike their names.
inline const std::map<std::string, std::string> kOtherFiles = {
    {"Vendas2_2026-01-01_000000.bak", "outra base"},
    {"estoque_2026-01-01_000000.bak", "outra base"},
    {"vendas_2026-01-01_000000.bak", "outro nome"},
    {"Old_05_03_2004_14_07_09_Vendas.bak", "posto de lado pelo programa"},
    {"Vendas.bak", "backup do programa"},
    {"Vendas_2026-01-01_00000.bak", "um dígito a menos"},
    {"Vendas_2026-01-01_000000.bak.txt", "outra extensão"},
};

}  // namespace test
