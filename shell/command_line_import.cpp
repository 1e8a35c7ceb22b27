// SPDX-License-Identifier: MIT
#include "shell/command_line_import.h"

#include "common/text.h"

namespace shell {

// Asks for a database name on a command-line start, with VELMORA offered, and runs the restore for
// it.
platform::InputDialogSettings ImportNameDialog() {
  platform::InputDialogSettings settings;
  settings.caption = "Informe a Base de Dados Para Importação";
  settings.prompt = "Base de Dados:";
  settings.value = "VELMORA";
  settings.maxLength = 255;
  settings.okText = "OK";
  settings.cancelText = "Cancela";
  return settings;
}

void RunCommandLineImport(const platform::Ports& ports, const std::function<bool()>& canImport,
                          const std::function<void()>& importBackup) {
  // A failed start-up has said why already and ends the program.
  if (ports.application.TerminationRequested() || !canImport()) {
    ports.application.RequestTermination();
    return;
  }
  // No answer or a blank one skips the restore and goes straight to termination.
  const auto name = ports.dialogs.InputQuery(ImportNameDialog());
  if (name && !common::IsBlank(*name)) {
    // The box must be filled first: the operations take the database name from it.
    ports.view.SetText(platform::Control::cbbDatabase, common::UpperCase(*name));
    importBackup();
  }
  ports.application.RequestTermination();
}

}  // namespace shell
