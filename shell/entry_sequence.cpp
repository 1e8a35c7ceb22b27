// SPDX-License-Identifier: MIT
#include "shell/entry_sequence.h"

#include <string>

#include "shell/frm_util_bd.h"

namespace shell {

// Starts the program in a fixed order and returns what the event loop returns.
int RunEntrySequence(
    platform::Application& application, platform::MainView& view,
    const std::function<std::shared_ptr<platform::MainViewEvents>()>& createWindow) {
  application.SetTitle(std::string(kApplicationTitle));
  // Held in a local so that the window object outlives the event loop below.
  const auto window = createWindow();
  window->FormCreate();
  if (!application.TerminationRequested()) view.Show();
  return application.Run();
}

}  // namespace shell
