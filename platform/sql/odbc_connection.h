// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "platform/database.h"

namespace platform::sql {

// A connection to a server through an ODBC driver (Qt's QODBC plugin).
class OdbcConnection final : public platform::Connection {
 public:
  // `odbcDriver` names the ODBC driver that Open puts into the connection string.
  explicit OdbcConnection(std::string odbcDriver);
  ~OdbcConnection() override;
  OdbcConnection(const OdbcConnection&) = delete;
  OdbcConnection& operator=(const OdbcConnection&) = delete;

  // Opens with a complete ODBC connection string, never prompting for a login.
  void OpenOdbc(const std::string& odbcConnectionString);

  void Open(const std::string& connectionString) override;
  bool IsConnected() const override;
  RowSet Fetch(const std::string& statement, const Parameters& parameters) override;
  void Execute(const std::string& statement, const Parameters& parameters) override;
  // Qt's ODBC driver keeps the informational messages to itself: none reach `onMessage`. Every
  // later result is read, so a long statement runs to its end and an error it raises late
  // (a BACKUP's 3013 after its progress) is raised here.
  void ExecuteWithMessages(const std::string& statement, const MessageSink& onMessage) override;

 private:
  std::string odbcDriver_;
  std::string connectionName_;
};

}  // namespace platform::sql
