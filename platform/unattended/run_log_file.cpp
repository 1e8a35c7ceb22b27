// SPDX-License-Identifier: MIT
#include "platform/unattended/run_log_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <utility>

#include "common/path.h"
#include "platform/os/script_folder.h"
#include "platform/os/utf8_path.h"

namespace platform::unattended {
namespace {

#ifdef _WIN32
constexpr const char* kLineBreak = "\r\n";
#else
constexpr const char* kLineBreak = "\n";
#endif

}  // namespace

std::string RunLogPath() {
  return platform::os::UserScriptFolder() + common::kPathSeparator + "utilbd-backup.log";
}

RunLogFile::RunLogFile(std::string path) : path_(std::move(path)) {}

// One write of the whole line, so lines of runs that end together do not mix.
void RunLogFile::Append(const std::string& line) {
  std::ofstream file(platform::os::Utf8Path(path_), std::ios::binary | std::ios::app);
  const std::string text = line + kLineBreak;
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
  file.flush();
  if (!file) {
    throw platform::SystemError("Não foi possível gravar em \"" + path_ +
                                "\": " + std::strerror(errno));
  }
}

}  // namespace platform::unattended
