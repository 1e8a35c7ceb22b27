// SPDX-License-Identifier: MIT
// One round trip of the program's list query, as the window waits for it when it fills the
// database box: through the ODBC adapter (QODBC, FreeTDS, a SQL login) to utilbd-server, against
// the in-process local adapter on the same instance. Paired runs in alternating order; prints
// the least, the median and the most of the pairs' ratios, and each side's median. Then the same
// round trip against the client's floor: another connection whose requests a relay answers with
// the server's reply to the same query, recorded, so that its time is the client's own (QODBC,
// FreeTDS, the adapter) and the loopback's, without the server's work.
// The instance is made as a user's is: the login VELMORA and DATABASES databases made with
// CREATE DATABASE, each with its data and log files on disk, besides the instance's two samples.
//   utilbd_bench_wire [PAIRS [DATABASES]]
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include <unistd.h>

#include "bench/paired_runs.h"
#include "bench/reply_replay.h"
#include "catalogue/database_list.h"
#include "platform/local/engine/local_server.h"
#include "platform/local/local_connection.h"
#include "platform/sql/odbc_connection.h"

namespace {

using Clock = std::chrono::steady_clock;

double TimedFetch(platform::Connection& connection, const std::string& query,
                  std::size_t expected) {
  const auto start = Clock::now();
  const platform::RowSet rows = connection.Fetch(query, {});
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (rows.rows.size() != expected) throw std::runtime_error("the list came back short");
  return seconds;
}

// FreeTDS under the name the connection asks for; false, said on stderr, when it cannot be written.
bool WriteDriverList(const std::filesystem::path& file) {
  std::FILE* drivers = std::fopen(file.c_str(), "w");
  const bool written = drivers != nullptr &&
                       std::fprintf(drivers, "[FreeTDS]\nDriver=%s\n", UTILBD_FREETDS_DRIVER) > 0;
  if (drivers == nullptr || std::fclose(drivers) != 0 || !written) {
    std::fprintf(stderr, "cannot write %s\n", file.c_str());
    return false;
  }
  return true;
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
  const int pairs = argc > 1 ? std::atoi(argv[1]) : 201;
  const int databases = argc > 2 ? std::atoi(argv[2]) : 30;
  const auto root =
      std::filesystem::temp_directory_path() / ("utilbd-bench-wire-" + std::to_string(::getpid()));
  const auto instance = root / "server";
  std::filesystem::create_directories(root / "odbc");
  std::error_code ignored;
  if (!WriteDriverList(root / "odbc" / "odbcinst.ini")) {
    std::filesystem::remove_all(root, ignored);
    return 1;
  }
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
    const auto login = [](std::uint16_t to) {
      return "DRIVER={FreeTDS};SERVER=127.0.0.1;PORT=" + std::to_string(to) +
             ";UID=VELMORA;PWD=Bench1;";
    };
    platform::sql::OdbcConnection wire("FreeTDS");
    wire.OpenOdbc(login(port));
    platform::local::LocalConnection local(instance);
    local.Open("Provider=SQLOLEDB.1;Integrated Security=SSPI;Data Source=.");
    bench::ReplyReplay relay(port);
    platform::sql::OdbcConnection replayed("FreeTDS");
    replayed.OpenOdbc(login(relay.Port()));
    const std::string query(catalogue::kDatabaseListQuery);
    TimedFetch(wire, query, expected);  // warm them: the first query loads what later ones reuse
    TimedFetch(local, query, expected);
    TimedFetch(replayed, query, expected);  // through to the server, whose reply is recorded
    relay.Replay();
    const bench::RatioSummary summary = bench::PairedRatios(
        pairs, [&] { return TimedFetch(wire, query, expected); },
        [&] { return TimedFetch(local, query, expected); });
    std::printf(
        "list query, %zu names, over the wire (QODBC + FreeTDS -> utilbd-server) against in "
        "process (local adapter): %s\n",
        expected, bench::Describe(summary, pairs).c_str());
    // Both sides are under a millisecond: their medians to the microsecond.
    std::printf("  medians: %.3f ms over the wire, %.3f ms in process\n",
                summary.programMedianSeconds * 1e3, summary.floorMedianSeconds * 1e3);
    const bench::RatioSummary client = bench::PairedRatios(
        pairs, [&] { return TimedFetch(wire, query, expected); },
        [&] { return TimedFetch(replayed, query, expected); });
    if (relay.Replayed() != pairs) throw std::runtime_error("the relay answered other requests");
    std::printf(
        "the same, over the wire against the server's reply replayed at once by a relay (the "
        "client's own cost): %s\n",
        bench::Describe(client, pairs).c_str());
    std::printf("  medians: %.3f ms over the wire, %.3f ms replayed\n",
                client.programMedianSeconds * 1e3, client.floorMedianSeconds * 1e3);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    status = 1;
  }
  server.terminate();
  server.waitForFinished(10000);
  std::filesystem::remove_all(root, ignored);
  return status;
}
