// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>
#include <xcb/xcb.h>

#include <chrono>
#include <string>
#include <vector>

namespace bench {

// A virtual X display of its own (Xvfb, which picks a free display number), ended at the end.
class VirtualDisplay {
 public:
  VirtualDisplay();
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  const std::string& Name() const { return name_; }

 private:
  pid_t server_ = 0;
  std::string name_;
};

struct MappedWindow {
  std::chrono::nanoseconds elapsed;
  int width = 0;
  int height = 0;
};

// Watches the display's top-level windows being mapped.
class MapWatcher {
 public:
  explicit MapWatcher(const std::string& display);
  ~MapWatcher();
  MapWatcher(const MapWatcher&) = delete;
  MapWatcher& operator=(const MapWatcher&) = delete;

  // Starts the command, waits until it maps a top-level window, then ends it. Raises when no
  // window comes within the timeout.
  MappedWindow TimeToFirstWindow(const std::vector<std::string>& command,
                                 std::chrono::seconds timeout);

 private:
  void DropPendingEvents();
  // The next mapped top-level window, or none by the deadline.
  xcb_window_t NextMappedWindow(std::chrono::steady_clock::time_point deadline);

  xcb_connection_t* connection_ = nullptr;
};

}  // namespace bench
