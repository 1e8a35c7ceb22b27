// SPDX-License-Identifier: MIT
#include "catalogue/server_facts.h"

#include <utility>

#include "catalogue/database_list.h"
#include "catalogue/query.h"
#include "catalogue/server_value.h"
#include "common/path.h"
#include "common/text.h"

namespace catalogue {
namespace {

// The number of 1 to 3 digits at `at`; nullopt when there is none.
std::optional<int> NumberAt(const std::string& text, std::size_t at) {
  // `at` may equal the text's length, as after the dot of "10.": the loop then counts nothing and
  // the result is nullopt.
  std::size_t digits = 0;
  while (at + digits < text.size() && text[at + digits] >= '0' && text[at + digits] <= '9') {
    ++digits;
  }
  // A run of more than three digits is refused whole, not cut short, so "1600" gives nullopt. The
  // bound also keeps std::stoi from overflowing.
  if (digits == 0 || digits > 3) return std::nullopt;
  return std::stoi(text.substr(at, digits));
}

// "10.50.1600.1" gives 10 and 50; anything unreadable is an error, not a guess. A version of its
// major number alone has minor 0.
std::pair<int, int> MajorAndMinor(const std::string& productVersion) {
  const std::optional<int> major = NumberAt(productVersion, 0);
  if (!major) {
    throw platform::DatabaseError("Versão do servidor ilegível: \"" + productVersion + "\".");
  }
  // In "10.50.1600.1" the first non-digit is at 2, so the minor number is read from 3 and gives
  // 50. "10" has none, and "10x" has something other than a dot: both give minor 0.
  const std::size_t dot = productVersion.find_first_not_of("0123456789");
  if (dot == std::string::npos || productVersion[dot] != '.') return {*major, 0};
  // Only an unreadable major number raises. A minor one that is missing or longer than three
  // digits counts as 0, so "10.1600" gives 10 and 0.
  return {*major, NumberAt(productVersion, dot + 1).value_or(0)};
}

std::optional<std::string> MasterFolder(platform::Connection& connection, int major) {
  // Major version 8 needs a query of its own, whose column also has another name; the query and
  // the column must be changed together.
  const auto file = major == 8 ? SingleValue(connection, kMasterFileQuery2000, "FILENAME")
                               : SingleValue(connection, kMasterFileQuery, "PHYSICAL_NAME");
  if (!file) return std::nullopt;
  // The path belongs to the server's machine, so it is split by Windows rules whatever system this
  // program runs on.
  return common::FolderOfPath(*file, common::PathStyle::kWindows);
}

// A 2000 default instance was never asked before; one that cannot say leaves its scripts to
// decide whether the folder under the program-files folder is known.
std::optional<std::string> MasterFolderIfTold(platform::Connection& connection) {
  try {
    // The version is fixed at 8 because DataFolder comes here only for that one.
    return MasterFolder(connection, 8);
  } catch (const platform::DatabaseError&) {
    return std::nullopt;
  }
}

std::optional<std::string> DataFolder(platform::Connection& connection, int major,
                                      bool namedInstance) {
  // This is the one case that may return no folder; below, a missing folder is an error.
  if (major == 8 && !namedInstance) return MasterFolderIfTold(connection);
  std::optional<std::string> folder;
  // From version 11 the server is asked for its default data path first. When that is null, and
  // for versions such as 10 that skip the question, the folder of master's file is used.
  if (major >= 11)
    folder = SingleValue(connection, kDefaultDataPathQuery, "InstanceDefaultDataPath");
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
  // A setting of blanks only counts as not set, and the blanks around a real name are dropped.
  if (setting && !common::IsBlank(*setting)) return common::Trim(*setting);
  return LocalComputerName(system);
}

ServerVersion ReadServerVersion(platform::Connection& connection) {
  Query version(connection, std::string(kServerVersionQuery));
  version.Open();
  if (version.Eof()) throw platform::DatabaseError("O servidor não informou a sua versão.");
  const auto [major, minor] = MajorAndMinor(version.FieldAsText("ProductVersion"));
  // A null InstanceName reads as "", so it means a default instance, not a named one.
  return {major, !version.FieldAsText("InstanceName").empty(), minor};
}

ServerFacts ReadServerFacts(platform::Connection& connection, const std::string& server,
                            const std::string& computer) {
  // The names are bound by position, not by name: reordering the members of ServerVersion would
  // mix up these values without an error where they convert.
  const auto [major, namedInstance, minor] = ReadServerVersion(connection);
  ServerFacts facts;
  facts.majorVersion = major;
  facts.minorVersion = minor;
  // scriptServer is set only when the server's name differs from this computer's; "SRV1" and
  // "srv1" count as the same.
  if (!common::EqualsIgnoringAsciiCase(server, computer)) facts.scriptServer = server;
  // This is the same condition as DataFolder's first branch, so dataFolder can be empty only when
  // underProgramFiles is true. Keep the two in step.
  facts.underProgramFiles = major == 8 && !namedInstance;
  facts.dataFolder = DataFolder(connection, major, namedInstance);
  if (facts.dataFolder) facts.dataFolder = WithoutFinalSeparator(*facts.dataFolder);
  return facts;
}

}  // namespace catalogue
