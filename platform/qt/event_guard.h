// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

class QWidget;

namespace platform::qt {

// Runs a forwarded event so that no exception reaches Qt: an error that escapes is shown the
// way the application shows unhandled errors, in an error box owned by `owner`.
void RunGuarded(QWidget* owner, const std::function<void()>& handler);

}  // namespace platform::qt
