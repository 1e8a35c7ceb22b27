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
  // One to three digits are accepted, which also keeps stoi within range: "16.0.1000" stops at the
  // dot with two digits and gives 16, while "2022.1" and ".5" raise.
  if (digits == 0 || digits > 3) {
    throw platform::DatabaseError("Versão do servidor ilegível: \"" + productVersion + "\".");
  }
  return std::stoi(productVersion.substr(0, digits));
}

// "D:\\Dados\\" as the server may give a folder: the scripts append "\\NAME.mdf" themselves.
std::string WithoutFinalSeparator(std::string folder) {
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder;
}

// The first row's value of the only column; nullopt when there is none or it is blank.
std::optional<std::string> SingleValue(platform::Connection& connection, std::string_view text,
                                       std::string_view column) {
  Query query(connection, std::string(text));
  query.Open();
  if (query.Eof()) return std::nullopt;
  std::string value = common::Trim(query.FieldAsText(column));
  // A null reads as empty text and a value of blanks trims to it, so both end as nullopt, the same
  // as no row at all.
  if (value.empty()) return std::nullopt;
  return value;
}

std::optional<std::string> MasterFolder(platform::Connection& connection, int major) {
  const auto file = major == 8 ? SingleValue(connection, kMasterFileQuery2000, "FILENAME")
                               : SingleValue(connection, kMasterFileQuery, "PHYSICAL_NAME");
  if (!file) return std::nullopt;
  // The path belongs to the server, so the Windows rules are named outright instead of the build's
  // native style: "D:\Data\master.mdf" gives "D:\Data" on a POSIX build too.
  return common::FolderOfPath(*file, common::PathStyle::kWindows);
}

// A 2000 default instance was never asked before; one that cannot say leaves its scripts to
// decide whether the folder under the program-files folder is known.
std::optional<std::string> MasterFolderIfTold(platform::Connection& connection) {
  try {
    return MasterFolder(connection, 8);
  } catch (const platform::DatabaseError&) {
    return std::nullopt;
  }
}

// Chooses the source of the folder by version and kind of instance. A 2000 default instance may
// end with nullopt; every other server must yield a folder or this raises. Version 16 is asked for
// its default data path first and for master's folder if that is blank, while version 9 is asked
// only for master's.
std::optional<std::string> DataFolder(platform::Connection& connection, int major,
                                      bool namedInstance) {
  if (major == 8 && !namedInstance) return MasterFolderIfTold(connection);
  std::optional<std::string> folder;
  if (major >= 11)
    folder = SingleValue(connection, kDefaultDataPathQuery, "InstanceDefaultDataPath");
  // Only a missing or blank answer falls back to master's folder; a DatabaseError from the first
  // query propagates.
  if (!folder) folder = MasterFolder(connection, major);
  if (!folder) throw platform::DatabaseError("O servidor não informou a sua pasta de dados.");
  return folder;
}

}  // namespace

std::string ServerName(const platform::Ports& ports) {
  return ServerName(ports.settings, ports.system);
}

std::string ServerName(platform::Settings& settings, platform::System& system) {
  const std::optional<std::string> setting = settings.ServerName();
  // A setting made only of blanks counts as absent.
  if (setting && !common::IsBlank(*setting)) return common::Trim(*setting);
  return LocalComputerName(system);
}

ServerVersion ReadServerVersion(platform::Connection& connection) {
  Query version(connection, std::string(kServerVersionQuery));
  version.Open();
  if (version.Eof()) throw platform::DatabaseError("O servidor não informou a sua versão.");
  // SERVERPROPERTY gives a null InstanceName for a default instance and FieldAsText turns null
  // into empty text, so empty means that the instance is not a named one.
  return {MajorVersion(version.FieldAsText("ProductVersion")),
          !version.FieldAsText("InstanceName").empty()};
}

ServerFacts ReadServerFacts(platform::Connection& connection, const std::string& server,
                            const std::string& computer) {
  // The version comes first because it decides which folder query is sent.
  const auto [major, namedInstance] = ReadServerVersion(connection);
  ServerFacts facts;
  facts.majorVersion = major;
  // Letter case is ignored: server "srv01" on computer "SRV01" leaves scriptServer empty, while
  // "SRV01\SQL" fills it.
  if (!common::EqualsIgnoringAsciiCase(server, computer)) facts.scriptServer = server;
  // This records only the version and the kind of instance; the folder read next is not compared
  // with anything here.
  facts.underProgramFiles = major == 8 && !namedInstance;
  facts.dataFolder = DataFolder(connection, major, namedInstance);
  // FolderOfPath keeps the backslash of a drive root, and a default data path may end in one, so
  // both sources are stripped here: "D:\" becomes "D:", ready for a script to append "\NAME.mdf".
  if (facts.dataFolder) facts.dataFolder = WithoutFinalSeparator(*facts.dataFolder);
  return facts;
}

}  // namespace catalogue
