// SPDX-License-Identifier: MIT
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui.h"

namespace fakes {

// Dialogs that answer from a script and record what they were shown.
class FakeDialogs final : public platform::Dialogs {
 public:
  struct Message {
    platform::MessageKind kind;
    std::string text;
    std::string details;
  };

  platform::Answer ShowMessage(platform::MessageKind kind, const std::string& text) override;
  void ShowError(const std::string& text, const std::string& details) override;
  std::optional<std::string> SaveFile(const platform::FileDialogSettings& settings,
                                      const std::string& proposedName) override;
  std::optional<std::string> OpenFile(const platform::FileDialogSettings& settings,
                                      const std::string& presetName) override;
  std::optional<std::string> InputQuery(const platform::InputDialogSettings& settings) override;

  // Answers to the questions, in order; a question with none left is answered No.
  std::deque<platform::Answer> answers;
  std::optional<std::string> fileChoice;
  std::optional<std::string> inputValue;
  // As the real dialog, the input dialog is cancelled at once once termination was requested.
  const platform::Application* application = nullptr;

  std::vector<Message> messages;
  std::vector<platform::FileDialogSettings> fileDialogs;
  std::vector<std::string> proposedNames;
  std::vector<platform::InputDialogSettings> inputDialogs;
};

}  // namespace fakes
