// SPDX-License-Identifier: MIT
#include "bench/x_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "bench/child_process.h"

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

// One budget for the whole start of Xvfb, from the fork's return to the newline after its number,
// not for each byte read.
constexpr std::chrono::seconds kDisplayTimeout{20};

// Whole milliseconds, rounded down, so 0.9 ms left gives 0. A deadline already past also gives 0,
// because poll takes a negative timeout as a wait without end.
int MillisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Runs in the forked child and never returns: execlp replaces the process, or _exit ends it. The
// pipe's write end stays open across the exec, so its number can be passed to Xvfb as text.
[[noreturn]] void RunXvfb(int displayPipe) {
  const int quiet = open("/dev/null", O_WRONLY);
  dup2(quiet, STDOUT_FILENO);
  dup2(quiet, STDERR_FILENO);
  const std::string fd = std::to_string(displayPipe);
  execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
         "tcp", static_cast<char*>(nullptr));
  // _exit leaves out the exit handlers and the stdio buffers that the fork copied from the parent.
  // Ending here also closes the child's write end, which the reader sees as end of file.
  _exit(127);
}

// Xvfb writes the display number it took, then a newline, once it accepts connections.
std::string ReadDisplayNumber(int displayPipe) {
  std::string number;
  const auto deadline = Clock::now() + kDisplayTimeout;
  char character = 0;
  while (true) {
    pollfd ready{displayPipe, POLLIN, 0};
    if (poll(&ready, 1, MillisecondsUntil(deadline)) <= 0) break;
    if (read(displayPipe, &character, 1) != 1 || character == '\n') break;
    number += character;
  }
  // `character` still holds the last byte read, so a number cut short by the timeout or by end of
  // file is refused: "99" and a newline gives "99", while "9" and then silence raises.
  if (number.empty() || character != '\n') throw std::runtime_error("Xvfb did not start");
  return number;
}

}  // namespace

VirtualDisplay::VirtualDisplay() {
  int ends[2];
  if (pipe(ends) != 0) throw std::runtime_error("cannot make a pipe for Xvfb");
  server_ = fork();
  if (server_ == 0) {
    close(ends[0]);
    RunXvfb(ends[1]);
  }
  // The parent's copy of the write end must go before the read. With it open, an Xvfb that dies
  // would not show as end of file and the wait would last the full timeout.
  close(ends[1]);
  // A constructor that throws gets no destructor call, so the read end and the child are released
  // here. After a failed fork `server_` is -1 and there is no child to stop.
  try {
    if (server_ < 0) throw std::runtime_error("cannot start Xvfb");
    name_ = ":" + ReadDisplayNumber(ends[0]);
  } catch (...) {
    close(ends[0]);
    if (server_ > 0) Stop(server_);
    throw;
  }
  close(ends[0]);
}

VirtualDisplay::~VirtualDisplay() {
  Stop(server_);
}

MapWatcher::MapWatcher(const std::string& display) {
  int screenNumber = 0;
  connection_ = xcb_connect(display.c_str(), &screenNumber);
  if (xcb_connection_has_error(connection_)) {
    // The object from xcb_connect has to be released even when the connection failed.
    xcb_disconnect(connection_);
    throw std::runtime_error("cannot connect to the display " + display);
  }
  auto screen = xcb_setup_roots_iterator(xcb_get_setup(connection_));
  for (int skipped = 0; skipped < screenNumber; ++skipped) xcb_screen_next(&screen);
  // Selected on the root window, this mask reports the mapping of its direct children, the
  // top-level windows, and not of widgets nested inside them.
  const std::uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  const auto cookie = xcb_change_window_attributes_checked(connection_, screen.data->root,
                                                           XCB_CW_EVENT_MASK, &events);
  if (std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error{
          xcb_request_check(connection_, cookie), &std::free}) {
    xcb_disconnect(connection_);
    throw std::runtime_error("cannot watch the windows of " + display);
  }
}

MapWatcher::~MapWatcher() {
  xcb_disconnect(connection_);
}

xcb_window_t MapWatcher::NextMappedWindow(Clock::time_point deadline) {
  while (true) {
    // xcb's own queue is emptied before the poll below: an event already read from the socket
    // would not wake it.
    while (std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event{
        xcb_poll_for_event(connection_), &std::free}) {
      // The top bit only marks an event sent by another client, so it is masked off before the
      // type is compared.
      if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY) continue;
      const auto* mapped = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
      // Menus, tooltips and the like set override_redirect and do not count as the program's
      // window.
      if (!mapped->override_redirect) return mapped->window;
    }
    // A null event means an empty queue or a broken connection; only this check tells them apart.
    if (xcb_connection_has_error(connection_)) throw std::runtime_error("the display went away");
    pollfd ready{xcb_get_file_descriptor(connection_), POLLIN, 0};
    if (poll(&ready, 1, MillisecondsUntil(deadline)) <= 0) return XCB_WINDOW_NONE;
  }
}

// A map event left from the previous run would otherwise end the next timing at once, with the
// wrong window.
void MapWatcher::DropPendingEvents() {
  // A round trip first, so that every event of an earlier run has arrived.
  std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) std::free(event);
}

MappedWindow MapWatcher::TimeToFirstWindow(const std::vector<std::string>& command,
                                           std::chrono::seconds timeout) {
  DropPendingEvents();
  const auto start = Clock::now();
  const pid_t child = StartQuietly(command);
  const xcb_window_t window = NextMappedWindow(start + timeout);
  // The elapsed time is taken before the geometry round trip and the child's end, so neither is
  // counted.
  MappedWindow result{Clock::now() - start};
  if (window == XCB_WINDOW_NONE) {
    Stop(child);
    throw std::runtime_error(command[0] + " showed no window");
  }
  // Asked while the child still runs, since its windows go when it ends. If the window has already
  // gone, the reply is null and the size stays 0x0.
  std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry{
      xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr),
      &std::free};
  Stop(child);
  if (geometry) {
    result.width = geometry->width;
    result.height = geometry->height;
  }
  return result;
}

}  // namespace bench
