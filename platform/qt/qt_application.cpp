// SPDX-License-Identifier: MIT
#include "platform/qt/qt_application.h"

#include <QApplication>
#include <utility>

#include "platform/qt/application_title.h"

namespace platform::qt {

QtApplication::QtApplication(QApplication& application, std::vector<std::string> arguments)
    : application_(application), arguments_(std::move(arguments)) {}

void QtApplication::SetTitle(const std::string& title) {
  SetApplicationTitle(QString::fromStdString(title));
}

std::vector<std::string> QtApplication::Arguments() const {
  return arguments_;
}

// Every running event loop, a modal dialog's included, ends once control returns to it.
void QtApplication::RequestTermination() {
  terminationRequested_ = true;
  QCoreApplication::exit(0);
}

bool QtApplication::TerminationRequested() const {
  return terminationRequested_;
}

// QCoreApplication::exit has no effect on a loop that starts later, hence the flag.
int QtApplication::Run() {
  if (terminationRequested_) {
    return 0;
  }
  return application_.exec();
}

}  // namespace platform::qt
