// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui.h"

// Records every event the view forwards, by handler name ("FormKeyDown(enter)" for keys).
class RecordingEvents final : public platform::MainViewEvents {
 public:
  void FormCreate() override { Record("FormCreate"); }
  void FormKeyDown(platform::Key key) override { Record("FormKeyDown(" + Name(key) + ")"); }
  void FormKeyUp(platform::Key key) override { Record("FormKeyUp(" + Name(key) + ")"); }
  void btnGerarClick() override { Record("btnGerarClick"); }
  void btnImportaClick() override { Record("btnImportaClick"); }
  void btnBaseVaziaClick() override { Record("btnBaseVaziaClick"); }
  void cbbDatabaseChange() override { Record("cbbDatabaseChange"); }
  char32_t cbbDatabaseKeyPress(char32_t character) override;
  void cbbLoginChange() override { Record("cbbLoginChange"); }
  void ppmCpaPopup() override { Record("ppmCpaPopup"); }
  void mnuSetDefaultDatabaseClick() override { Record("mnuSetDefaultDatabaseClick"); }
  void mnuDropDatabaseClick() override { Record("mnuDropDatabaseClick"); }
  void pnlSenhaExit() override { Record("pnlSenhaExit"); }

  static std::string Name(platform::Key key);

  std::vector<std::string> calls;
  std::vector<char32_t> typed;
  // What cbbDatabaseKeyPress answers; the character itself when unset.
  std::function<char32_t(char32_t)> replaceTyped;
  // Runs after an event is recorded, with its name; may throw or act on the view.
  std::function<void(const std::string&)> onEvent;

 private:
  void Record(const std::string& call);
};
