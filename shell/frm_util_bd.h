// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "catalogue/query.h"
#include "catalogue/server_facts.h"
#include "platform/ports.h"
#include "scripts/script_context.h"
#include "shell/login_mode.h"
#include "shell/password_panel.h"

namespace shell {

// Declares the form object that takes the window's events and holds the state they share: the
// ports, two catalogue queries, the server's facts, the login mode and the password panel. The
// view reaches it only through the overridden handlers. Other code reads three strings through
// const accessors, one of them kept by the login mode and not by the form.
inline constexpr std::string_view kApplicationTitle = "Utilitário de banco de dados - MSDE";

// The main window's state and every rule of it. The view only forwards its events here.
class TfrmUtilBD final : public platform::MainViewEvents {
 public:
  // Sets the controls as the window starts: the login items, the panel hidden, the focus.
  explicit TfrmUtilBD(const platform::Ports& ports);
  // PasswordPanel keeps a reference to a Ports and LoginMode one to a view, so a copied form would
  // go on using the objects given to the first one.
  TfrmUtilBD(const TfrmUtilBD&) = delete;
  TfrmUtilBD& operator=(const TfrmUtilBD&) = delete;

  void FormCreate() override;
  void FormKeyDown(platform::Key key) override;
  void FormKeyUp(platform::Key key) override;
  void btnGerarClick() override;
  void btnImportaClick() override;
  void btnBaseVaziaClick() override;
  void cbbDatabaseChange() override;
  char32_t cbbDatabaseKeyPress(char32_t character) override;
  void cbbLoginChange() override;
  void ppmCpaPopup() override;
  void mnuSetDefaultDatabaseClick() override;
  void mnuDropDatabaseClick() override;
  void pnlSenhaExit() override;

  const std::string& LoginParameter() const { return loginMode_.LoginParameter(); }
  const std::string& FProgramFilesDir() const { return FProgramFilesDir_; }
  const std::string& FBackupFileArg() const { return FBackupFileArg_; }

 private:
  std::string DatabaseName() const;
  void ImportBackup();
  bool ImportCanStart();
  scripts::ScriptContext ScriptContext();
  template <typename Operation>
  void RunScript(Operation operation);

  platform::Ports ports_;
  std::string FProgramFilesDir_;
  std::string FBackupFileArg_;
  catalogue::ServerFacts server_;
  catalogue::Query adqDatabase_;
  LoginMode loginMode_;
  PasswordPanel passwordPanel_;
};

}  // namespace shell
