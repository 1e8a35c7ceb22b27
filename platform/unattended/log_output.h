// SPDX-License-Identifier: MIT
#pragma once

#include <ostream>
#include <streambuf>
#include <string>

#include "platform/unattended.h"

namespace platform::unattended {

// An output stream whose every line is appended to the log as it ends, indented, for a run that
// has no console: the scheduler's. They come above the run's own line, written when it ends.
class LogOutput final : public std::ostream {
 public:
  explicit LogOutput(platform::RunLog& log);
  ~LogOutput() override;

 private:
  class LineBuffer final : public std::streambuf {
   public:
    explicit LineBuffer(platform::RunLog& log) : log_(log) {}
    void Flush();

   protected:
    int_type overflow(int_type c) override;

   private:
    platform::RunLog& log_;
    std::string line_;
  };

  LineBuffer buffer_;
};

}  // namespace platform::unattended
