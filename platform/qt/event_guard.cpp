// SPDX-License-Identifier: MIT
#include "platform/qt/event_guard.h"

#include <exception>

#include "common/error_text.h"
#include "platform/qt/dialog_builders.h"

namespace platform::qt {

// Calls the handler at once; when it throws a std::exception, a modal error box shows the error
// before control returns to the caller.
void RunGuarded(QWidget* owner, const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    BuildMessageBox(owner, platform::MessageKind::kError, common::DefaultErrorText(error.what()))
        ->exec();
  }
}

}  // namespace platform::qt
