// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fake_application.h"
#include "fake_dialogs.h"
#include "fake_settings.h"
#include "fake_view.h"
#include "platform/local/local_connection.h"
#include "platform/ports.h"
#include "script_running_system.h"
#include "shell/frm_util_bd.h"

namespace e2e {

// One run of the program: the window's rules on the real stand-in and a script-running system.
struct ProgramRun {
  // dialogs keeps a pointer to its sibling application, so a run has to stay where it was built; a
  // copy would still point into the original.
  ProgramRun(const std::filesystem::path& executableFolder, const std::filesystem::path& instance)
      : system(executableFolder, instance), connection(instance) {
    dialogs.application = &application;
  }

  // Everything the startup reads has to be set before this call: FormCreate can already carry out
  // a whole import when arguments are given. The view counts as showing only if that startup did
  // not ask to terminate.
  void Start(std::vector<std::string> arguments = {}) {
    application.arguments = std::move(arguments);
    form = std::make_unique<shell::TfrmUtilBD>(ports);
    form->FormCreate();
    view.showing = !application.TerminationRequested();
  }

  fakes::FakeView view;
  fakes::FakeDialogs dialogs;
  fakes::FakeApplication application;
  fakes::FakeSettings settings;
  ScriptRunningSystem system;
  platform::local::LocalConnection connection;
  // Members initialise in declaration order, so this stays below the objects it is given.
  platform::Ports ports{view, dialogs, application, system, settings, connection};
  std::unique_ptr<shell::TfrmUtilBD> form;
};

}  // namespace e2e
