// SPDX-License-Identifier: MIT
#include "catalogue/database_list.h"

#include <string>
#include <vector>

#include "catalogue/connection_failure.h"
#include "catalogue/connection_string.h"
#include "catalogue/program_connection.h"
#include "common/text.h"

namespace catalogue {
namespace {

using platform::Control;

// The rows are a local copy, so the names are read first and reach the box in one call.
std::vector<std::string> ReadNames(Query& adqDatabase) {
  // Reading moves the query's cursor past the last row, so afterwards Eof() is true and a caller
  // that wants a row must find it again or reopen the query.
  std::vector<std::string> names;
  if (adqDatabase.Eof()) return names;
  // The column is looked up once, before the loop, so its name is not searched for again at each
  // row.
  const std::size_t name = adqDatabase.FieldIndex("CATALOG_NAME");
  for (; !adqDatabase.Eof(); adqDatabase.Next()) {
    names.push_back(common::UpperCase(adqDatabase.FieldAsText(name)));
  }
  return names;
}

}  // namespace

std::string LocalComputerName(platform::System& system) {
  std::string name = system.ComputerName();
  return name.empty() ? "localhost" : name;
}

ServerFacts LoadDatabaseList(const platform::Ports& ports, Query& adqDatabase,
                             const std::function<void()>& resetLogin) {
  try {
    // This runs before the connection is tried, so the login box is reset even when connecting
    // fails.
    resetLogin();
    const ConnectedServer connected =
        OpenProgramConnection(ports.connection, ports.settings, ports.system);
    ServerFacts facts = ReadServerFacts(ports.connection, connected.server, connected.computer);
    adqDatabase.Open();
    // The box is cleared only once the facts are read and the query is open: a failure in any
    // earlier step leaves its items as they were.
    ports.view.ClearItems(Control::cbbDatabase);
    ports.view.AddItems(Control::cbbDatabase, ReadNames(adqDatabase));
    ports.view.SetItemIndex(Control::cbbDatabase, 0);
    return facts;
  } catch (const ConnectionPasswordMissing& error) {
    // ConnectionPasswordMissing is itself a std::exception, so its handler has to stand before the
    // general one, or its own message would give way to the fixed one.
    ports.dialogs.ShowMessage(platform::MessageKind::kError, error.what());
    ports.application.RequestTermination();
  } catch (const std::exception& error) {
    ports.dialogs.ShowError(std::string(kConnectionFailedMessage),
                            ConnectionFailureDetails(ports, error.what()));
    ports.application.RequestTermination();
  }
  // Termination is only requested, so after either handler the caller still gets control back,
  // with default facts.
  return {};
}

}  // namespace catalogue
