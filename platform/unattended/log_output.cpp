// SPDX-License-Identifier: MIT
#include "platform/unattended/log_output.h"

namespace platform::unattended {

LogOutput::LogOutput(platform::RunLog& log) : std::ostream(nullptr), buffer_(log) {
  rdbuf(&buffer_);
}

LogOutput::~LogOutput() {
  buffer_.Flush();
}

void LogOutput::LineBuffer::Flush() {
  if (line_.empty()) return;
  try {
    log_.Append("    " + line_);
  } catch (const std::exception&) {
    // A scheduled run has no console to tell it on: its error output is this same log.
  }
  line_.clear();
}

LogOutput::LineBuffer::int_type LogOutput::LineBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  if (traits_type::to_char_type(c) == '\n') {
    Flush();
  } else {
    line_ += traits_type::to_char_type(c);
  }
  return c;
}

}  // namespace platform::unattended
