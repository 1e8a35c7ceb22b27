#pragma once

#include <QString>
#include <functional>
#include <string>

class QWidget;

namespace platform::qt {

// Runs a forwarded event so that no exception reaches Qt: an error that escapes is shown the
// way the application shows unhandled errors, in an error box owned by `owner`.
void RunGuarded(QWidget* owner, const std::function<void()>& handler);

// The text of that display: the message, with "." appended when its last character sorts
// after ".".
QString UnhandledErrorText(const std::string& message);

}  // namespace platform::qt
