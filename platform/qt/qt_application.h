// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "platform/ui.h"

class QApplication;

namespace platform::qt {

// The running QApplication seen through the application port.
class QtApplication final : public platform::Application {
 public:
  // `arguments` are those after the program's name, already split.
  QtApplication(QApplication& application, std::vector<std::string> arguments);

  void SetTitle(const std::string& title) override;
  std::vector<std::string> Arguments() const override;
  void RequestTermination() override;
  bool TerminationRequested() const override;
  int Run() override;

 private:
  QApplication& application_;
  std::vector<std::string> arguments_;
  bool terminationRequested_ = false;
};

}  // namespace platform::qt
