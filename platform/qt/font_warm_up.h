// SPDX-License-Identifier: MIT
#pragma once

#include <thread>

namespace platform::qt {

// Loads the system's font configuration on a thread of its own while Qt starts. On Linux Qt's
// font database has fontconfig load it when the window first measures a text, and loading it
// takes about as long as starting Qt; on Windows there is nothing to load ahead.
class FontWarmUp {
 public:
  FontWarmUp();
  ~FontWarmUp();
  FontWarmUp(const FontWarmUp&) = delete;
  FontWarmUp& operator=(const FontWarmUp&) = delete;

  // Returns once the configuration is loaded. Called before the first widget is made, so that Qt
  // never loads it a second time beside this one.
  void Wait();

 private:
  std::thread thread_;
};

}  // namespace platform::qt
