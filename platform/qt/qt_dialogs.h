// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "platform/ui.h"

class QWidget;

namespace platform::qt {

class QtApplication;

// The modal dialogs of the main window on Qt Widgets.
class QtDialogs final : public platform::Dialogs {
 public:
  // `application` tells whether termination was requested, which cancels an input query.
  QtDialogs(QWidget* owner, const QtApplication& application);

  platform::Answer ShowMessage(platform::MessageKind kind, const std::string& text) override;
  void ShowError(const std::string& text, const std::string& details) override;
  std::optional<std::string> SaveFile(const platform::FileDialogSettings& settings,
                                      const std::string& proposedName) override;
  std::optional<std::string> OpenFile(const platform::FileDialogSettings& settings,
                                      const std::string& presetName) override;
  std::optional<std::string> InputQuery(const platform::InputDialogSettings& settings) override;

 private:
  QWidget* owner_;
  const QtApplication& application_;
};

}  // namespace platform::qt
