#include "catalogue/database_list.h"

#include <string>
#include <vector>

#include "catalogue/connection_string.h"
#include "common/text.h"

namespace catalogue {
namespace {

using platform::Control;

// Reads every name into `names`, so that what was read before a failure still reaches the box.
void ReadNames(Query& adqDatabase, std::vector<std::string>& names) {
  for (; !adqDatabase.Eof(); adqDatabase.Next()) {
    names.push_back(common::UpperCase(adqDatabase.FieldAsText("CATALOG_NAME")));
  }
}

}  // namespace

std::string LocalComputerName(platform::System& system) {
  std::string name = system.ComputerName();
  return name.empty() ? "localhost" : name;
}

void LoadDatabaseList(const platform::Ports& ports, Query& adqDatabase,
                      const std::function<void()>& resetLogin) {
  std::vector<std::string> names;
  try {
    resetLogin();
    const std::string computer = LocalComputerName(ports.system);
    ports.connection.Open(WithComputerName(StoredConnectionString(computer), computer));
    adqDatabase.Open();
    ports.view.ClearItems(Control::cbbDatabase);
    ReadNames(adqDatabase, names);
    ports.view.AddItems(Control::cbbDatabase, names);
    ports.view.SetItemIndex(Control::cbbDatabase, 0);
  } catch (const std::exception&) {
    if (ports.view.ItemCount(Control::cbbDatabase) == 0 && !names.empty()) {
      ports.view.AddItems(Control::cbbDatabase, names);
    }
    ports.dialogs.ShowMessage(platform::MessageKind::kError, std::string(kConnectionFailedMessage));
    ports.application.RequestTermination();
  }
}

}  // namespace catalogue
