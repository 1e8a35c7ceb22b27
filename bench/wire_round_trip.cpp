// SPDX-License-Identifier: MIT
// One round trip of the program's list query, as the window waits for it when it fills the
// database box: through the ODBC adapter (QODBC, FreeTDS, a SQL login) to utilbd-server, against
// the in-process local adapter on the same instance. Paired runs in alternating order; prints
// min / median / max of each and the median of the pairs' ratios.
//   utilbd_bench_wire [PAIRS [DATABASES]]
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

#include "catalogue/database_list.h"
#include "platform/local/engine/local_server.h"
#include "platform/local/local_connection.h"
#include "platform/sql/odbc_connection.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
  double min, median, max;
};

Figures Summary(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {values.front(), values[values.size() / 2], values.back()};
}

double TimedFetch(platform::Connection& connection, const std::string& query,
                  std::size_t expected) {
  const auto start = Clock::now();
  const platform::RowSet rows = connection.Fetch(query, {});
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (rows.rows.size() != expected) throw std::runtime_error("the list came back short");
  return ms;
}

// utilbd-server on a free port; its port read from the line it logs when it listens.
std::uint16_t StartServer(QProcess& server, const std::filesystem::path& instance) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("UTILBD_INSTANCE"), QString::fromStdString(instance.string()));
  server.setProcessEnvironment(environment);
  server.start(QStringLiteral(UTILBD_SERVER_PATH), {QStringLiteral("--port"), QStringLiteral("0")});
  std::string log;
  std::smatch match;
  const std::regex listening("na porta TCP ([0-9]+)");
  for (int wait = 0; wait < 100 && !std::regex_search(log, match, listening); ++wait) {
    server.waitForReadyRead(100);
    log += server.readAllStandardError().toStdString();
  }
  if (match.empty()) throw std::runtime_error("utilbd-server did not start:\n" + log);
  return static_cast<std::uint16_t>(std::stoi(match[1]));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const int pairs = argc > 1 ? std::atoi(argv[1]) : 200;
  const int databases = argc > 2 ? std::atoi(argv[2]) : 30;
  const auto root =
      std::filesystem::temp_directory_path() / ("utilbd-bench-wire-" + std::to_string(::getpid()));
  const auto instance = root / "server";
  std::filesystem::create_directories(root / "odbc");
  std::FILE* drivers = std::fopen((root / "odbc" / "odbcinst.ini").c_str(), "w");
  std::fprintf(drivers, "[FreeTDS]\nDriver=%s\n", UTILBD_FREETDS_DRIVER);
  std::fclose(drivers);
  qputenv("ODBCSYSINI", QByteArray::fromStdString((root / "odbc").string()));
  int status = 0;
  QProcess server;
  try {
    {
      platform::local::LocalServer engine(instance);
      engine.Run("EXEC SP_ADDLOGIN 'VELMORA', 'Bench1'", {}, "master");
      for (int i = 0; i < databases; ++i)
        engine.Run("CREATE DATABASE Cliente" + std::to_string(i), {}, "master");
    }
    const std::size_t expected = static_cast<std::size_t>(databases) + 2;  // and the two samples
    const std::uint16_t port = StartServer(server, instance);
    platform::sql::OdbcConnection wire("FreeTDS");
    wire.OpenOdbc("DRIVER={FreeTDS};SERVER=127.0.0.1;PORT=" + std::to_string(port) +
                  ";UID=VELMORA;PWD=Bench1;");
    platform::local::LocalConnection local(instance);
    local.Open("Provider=SQLOLEDB.1;Integrated Security=SSPI;Data Source=.");
    const std::string query(catalogue::kDatabaseListQuery);
    TimedFetch(wire, query, expected);  // warm both: the first query loads what later ones reuse
    TimedFetch(local, query, expected);
    std::vector<double> wireTimes, localTimes, ratios;
    for (int i = 0; i < pairs; ++i) {
      double w = 0, l = 0;
      if (i % 2 == 0) {
        w = TimedFetch(wire, query, expected);
        l = TimedFetch(local, query, expected);
      } else {
        l = TimedFetch(local, query, expected);
        w = TimedFetch(wire, query, expected);
      }
      wireTimes.push_back(w);
      localTimes.push_back(l);
      ratios.push_back(w / l);
    }
    const Figures w = Summary(wireTimes), l = Summary(localTimes), r = Summary(ratios);
    std::printf("list query, %zu names, %d pairs\n", expected, pairs);
    std::printf(
        "  over the wire (QODBC + FreeTDS -> utilbd-server): min %.3f ms, median %.3f ms, max %.3f "
        "ms\n",
        w.min, w.median, w.max);
    std::printf(
        "  in process (local adapter):                       min %.3f ms, median %.3f ms, max %.3f "
        "ms\n",
        l.min, l.median, l.max);
    std::printf("  ratio wire / in process: median %.2f (min %.2f, max %.2f)\n", r.median, r.min,
                r.max);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    status = 1;
  }
  server.terminate();
  server.waitForFinished(10000);
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return status;
}
