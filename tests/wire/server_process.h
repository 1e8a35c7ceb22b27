// SPDX-License-Identifier: MIT
#pragma once

#include <QProcess>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace test {

// utilbd-server started on an instance folder with a free port (or the arguments given), stopped
// with SIGTERM at the end (killed on Windows). Its standard error is the log.
class ServerProcess {
 public:
  ServerProcess(const std::string& instance, std::vector<std::string> arguments = {},
                std::vector<std::pair<std::string, std::string>> environment = {});
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  std::uint16_t Port() const { return port_; }
  qint64 ProcessId() const { return process_.processId(); }
  bool Running();
  // Everything logged so far.
  const std::string& Log();
  // Waits up to `timeoutMs` for the log to hold `text` at or after `from`.
  bool WaitForLog(const std::string& text, int timeoutMs = 10000, std::size_t from = 0);
  // Stops the server; returns its exit code.
  int Stop();

 private:
  QProcess process_;
  std::string log_;
  std::uint16_t port_ = 0;
};

}  // namespace test
