// SPDX-License-Identifier: MIT
#include "catalogue/server_facts.h"

#include "catalogue/database_list.h"
#include "catalogue/query.h"
#include "common/path.h"
#include "common/text.h"

namespace catalogue {
namespace {

// "8.00.2039" gives 8; anything unreadable is an error, not a guess.
int MajorVersion(const std::string& productVersion) {
  std::size_t digits = 0;
  while (digits < productVersion.size() && productVersion[digits] >= '0' &&
         productVersion[digits] <= '9') {
    ++digits;
  }
  if (digits == 0 || digits > 3) {
    throw platform::DatabaseError("Versão do servidor ilegível: \"" + productVersion + "\".");
  }
  return std::stoi(productVersion.substr(0, digits));
}

}  // namespace

std::string ServerName(const platform::Ports& ports) {
  return ServerName(ports.settings, ports.system);
}

std::string ServerName(platform::Settings& settings, platform::System& system) {
  const std::optional<std::string> setting = settings.ServerName();
  if (setting && !common::IsBlank(*setting)) return common::Trim(*setting);
  return LocalComputerName(system);
}

ServerFacts ReadServerFacts(platform::Connection& connection, const std::string& server,
                            const std::string& computer) {
  Query version(connection, std::string(kServerVersionQuery));
  version.Open();
  if (version.Eof()) throw platform::DatabaseError("O servidor não informou a sua versão.");
  const int major = MajorVersion(version.FieldAsText("ProductVersion"));
  const bool namedInstance = !version.FieldAsText("InstanceName").empty();
  ServerFacts facts;
  facts.majorVersion = major;
  if (!common::EqualsIgnoringAsciiCase(server, computer)) facts.scriptServer = server;
  if (major == 8 && !namedInstance) return facts;
  Query master(connection, std::string(major == 8 ? kMasterFileQuery2000 : kMasterFileQuery));
  master.Open();
  if (master.Eof()) throw platform::DatabaseError("O servidor não informou a sua pasta de dados.");
  facts.dataFolder = common::FolderOfPath(
      common::Trim(master.FieldAsText(major == 8 ? "FILENAME" : "PHYSICAL_NAME")),
      common::PathStyle::kWindows);
  return facts;
}

}  // namespace catalogue
