// SPDX-License-Identifier: MIT
#include "fake_dialogs.h"

namespace fakes {

// Stands in for the user at message, file and input dialogs. Each call is recorded first and then
// answered from values the test set beforehand. Questions use up `answers` from the front, whereas
// `fileChoice` and `inputValue` are given again on every call.
platform::Answer FakeDialogs::ShowMessage(platform::MessageKind kind, const std::string& text) {
  messages.push_back({kind, text, {}});
  // Other kinds return OK without taking an answer, so a script lists replies to questions only.
  if (kind != platform::MessageKind::kQuestion) return platform::Answer::kOk;
  if (answers.empty()) return platform::Answer::kNo;
  const platform::Answer answer = answers.front();
  answers.pop_front();
  return answer;
}

void FakeDialogs::ShowError(const std::string& text, const std::string& details) {
  messages.push_back({platform::MessageKind::kError, text, details});
}

std::optional<std::string> FakeDialogs::SaveFile(const platform::FileDialogSettings& settings,
                                                 const std::string& proposedName) {
  fileDialogs.push_back(settings);
  proposedNames.push_back(proposedName);
  return fileChoice;
}

std::optional<std::string> FakeDialogs::OpenFile(const platform::FileDialogSettings& settings,
                                                 const std::string& presetName) {
  fileDialogs.push_back(settings);
  proposedNames.push_back(presetName);
  return fileChoice;
}

std::optional<std::string> FakeDialogs::InputQuery(const platform::InputDialogSettings& settings) {
  inputDialogs.push_back(settings);
  // The request is recorded even when cancelled; with no `application` set, this check is skipped.
  if (application != nullptr && application->TerminationRequested()) return std::nullopt;
  return inputValue;
}

}  // namespace fakes
