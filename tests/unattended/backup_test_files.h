// SPDX-License-Identifier: MIT
// What the tests of utilbd-backup read and do to the files of a backup folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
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
