// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "catalogue/database_list.h"
#include "catalogue/server_files.h"
#include "fake_application.h"
#include "fake_connection.h"
#include "fake_dialogs.h"
#include "fake_settings.h"
#include "fake_system.h"
#include "fake_view.h"
#include "platform/ports.h"
#include "scripts/backup_header.h"
#include "shell/frm_util_bd.h"

namespace fakes {

// The main window's rules on fakes of every port, with a server listing `databases`.
class WindowFixture {
 public:
  // What start-up reads: the server's version and data folder, then the database list.
  static constexpr std::size_t kStartUpReads = 3;

  explicit WindowFixture(const std::vector<std::string>& databases = {"Vendas", "estoque"}) {
    ListDatabases(databases);
    AnswerVersion("8.00.2039", std::nullopt);
    AnswerHeader({{}});
    dialogs.application = &application;
  }

  // The sets a backup's header lists.
  void AnswerHeader(const std::vector<FakeConnection::HeaderSet>& sets) {
    connection.results[std::string(scripts::kHeaderQuery)] = FakeConnection::Header(sets);
  }

  // What the server says of its version and instance name (nullopt: the default instance).
  void AnswerVersion(const std::string& version, const std::optional<std::string>& instance) {
    connection.results[std::string(catalogue::kServerVersionQuery)] =
        FakeConnection::VersionRow(version, instance);
  }

  // The server's user databases, each with its files in the data folder.
  void ListDatabases(const std::vector<std::string>& databases) {
    connection.results[std::string(catalogue::kDatabaseListQuery)] =
        FakeConnection::DatabaseList(databases);
    const std::string folder = system.programFilesDir + "\\Microsoft SQL Server\\MSSQL\\Data";
    connection.results[std::string(catalogue::kFilesInUseQuery2000)] =
        FakeConnection::FilesOf(databases, folder, "filename");
    connection.results[std::string(catalogue::kFilesInUseQuery)] =
        FakeConnection::FilesOf(databases, folder, "physical_name");
  }

  // Where a 2000 server says master's primary file lies (nullopt: it gives no row).
  void AnswerMasterFile2000(const std::optional<std::string>& file) {
    connection.results[std::string(catalogue::kMasterFileQuery2000)] =
        file ? FakeConnection::Column("filename", {*file}) : platform::RowSet{{"filename"}, {}};
  }

  // Creates the window and runs its start-up with the given arguments. A 2000 server not told
  // otherwise was installed in the folder under the program-files folder.
  shell::TfrmUtilBD& Start(std::vector<std::string> arguments = {}) {
    if (!connection.results.contains(std::string(catalogue::kMasterFileQuery2000))) {
      AnswerMasterFile2000(system.programFilesDir +
                           "\\Microsoft SQL Server\\MSSQL\\Data\\master.mdf");
    }
    application.arguments = std::move(arguments);
    form = std::make_unique<shell::TfrmUtilBD>(ports);
    form->FormCreate();
    view.showing = !application.TerminationRequested();
    return *form;
  }

  // The messages shown, text only.
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const auto& message : dialogs.messages) texts.push_back(message.text);
    return texts;
  }

  FakeView view;
  FakeDialogs dialogs;
  FakeApplication application;
  FakeSystem system;
  FakeSettings settings;
  FakeConnection connection;
  platform::Ports ports{view, dialogs, application, system, settings, connection};
  std::unique_ptr<shell::TfrmUtilBD> form;
};

}  // namespace fakes
