#include "shell/default_error_display.h"

namespace shell {

std::string DefaultErrorText(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

void ShowDefaultError(platform::Dialogs& dialogs, const std::exception& error) {
  dialogs.ShowMessage(platform::MessageKind::kError, DefaultErrorText(error.what()));
}

}  // namespace shell
