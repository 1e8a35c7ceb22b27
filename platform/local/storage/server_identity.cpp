// SPDX-License-Identifier: MIT
#include "platform/local/storage/server_identity.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <array>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>

#include "common/connection_attributes.h"
#include "common/text.h"
#include "platform/local/storage/file_handle.h"
#include "platform/local/storage/instance.h"
#include "platform/os/utf8_path.h"

namespace platform::local {
namespace {

// Decides which server version and instance name a folder stands for, and whether a server name
// given by a client means that instance. ReadServerIdentity returns the stored identity if there
// is one; otherwise it makes one, checks it, publishes it and reads the file back, so that
// processes starting together end up with the same answer. The remaining functions derive folder
// and server names from that identity, asking the system for the host name at each call.
constexpr const char* kDefaultVersion = "8.00.2039";

std::filesystem::path IdentityFile(const std::filesystem::path& instance) {
  return instance / "server-identity.txt";
}

// An unset variable and one holding only blanks both come back empty, which NewIdentity takes as
// not given.
std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? common::Trim(value) : std::string();
}

void Check(const ServerIdentity& identity) {
  // MajorVersion gives 0 for a version it cannot read, so the lower limit refuses malformed text
  // along with servers older than 8.
  const int major = identity.MajorVersion();
  if (major < 8 || major > 99) {
    throw std::runtime_error("Versão de servidor não suportada: " + identity.productVersion);
  }
  const std::string& name = identity.instanceName;
  // An empty name passes both tests and means the default instance. A backslash or comma is
  // refused, which matters because NamesInstance and ReachesInstance split names at them.
  const bool nameFits = name.size() <= 16 && name.find_first_not_of(
                                                 "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstu"
                                                 "vwxyz0123456789_$") == std::string::npos;
  if (!nameFits) throw std::runtime_error("Nome de instância inválido: " + name);
}

// A missing line leaves its field empty. Without a second line this is the default instance; an
// empty file gives an empty version, which Check then refuses.
ServerIdentity Parse(const std::string& text) {
  ServerIdentity identity;
  std::istringstream lines(text);
  std::getline(lines, identity.productVersion);
  std::getline(lines, identity.instanceName);
  return identity;
}

// A new instance plays what the environment asks; one whose catalogue already exists is older
// than identities and so a 2000 default instance.
ServerIdentity NewIdentity(const std::filesystem::path& instance) {
  // The environment is not consulted here, so setting the variables later cannot change what an
  // existing catalogue belongs to.
  if (std::filesystem::exists(CatalogueFile(instance))) return {kDefaultVersion, ""};
  const std::string version = Variable("UTILBD_SERVER_VERSION");
  return {version.empty() ? kDefaultVersion : version, Variable("UTILBD_INSTANCE_NAME")};
}

// Written beside under a name of its own, then linked into place without replacing: a reader
// never sees half of it, and of processes creating the instance together the first one decides.
void Publish(const std::filesystem::path& instance, const ServerIdentity& identity) {
  std::filesystem::create_directories(instance);
  // The staged file lies in the same folder because a hard link cannot cross file systems. The
  // random number keeps two processes from writing to one staged file.
  const std::filesystem::path staged =
      platform::os::Utf8Path(platform::os::Utf8String(IdentityFile(instance)) + "." +
                             std::to_string(std::random_device()()) + ".new");
  {
    // Binary mode keeps the line ends as a single "\n" on Windows too. Parse reads raw bytes, and
    // a "\r" would stay attached to the version and the name.
    std::ofstream out(staged, std::ios::binary | std::ios::trunc);
    out << identity.productVersion << '\n' << identity.instanceName << '\n';
    // Flushed and checked before the link is made, so a failed write never gets the final name.
    // The block then closes the file ahead of its removal.
    if (!out.flush())
      throw std::runtime_error("Não foi possível gravar " + platform::os::Utf8String(staged));
  }
  std::error_code taken;
  // The error is not examined: the name being taken is the normal outcome for a process that comes
  // second. ReadServerIdentity finds out by reading the file again.
  std::filesystem::create_hard_link(staged, IdentityFile(instance), taken);
  std::filesystem::remove(staged);
}

// Through a handle that lets another client remove its staged name of the same file meanwhile.
std::optional<ServerIdentity> ReadStored(const std::filesystem::path& instance) {
  std::string text;
  try {
    const FileHandle file(IdentityFile(instance), FileHandle::Open::kRead);
    text.resize(static_cast<std::size_t>(file.Size()));
    // Cuts the text to the count ReadAt returns, so no filler zeros reach Parse.
    text.resize(file.ReadAt(0, text.data(), text.size()));
  } catch (const FileFailure& failure) {
    // Only an absent file means there is no identity yet. Any other failure goes on to the caller,
    // or an unreadable identity would be taken for a new instance.
    if (failure.What() == FileFailure::Kind::kNotFound) return std::nullopt;
    throw;
  }
  ServerIdentity identity = Parse(text);
  // A stored identity meets the same limits as a new one, so an edited file cannot bring in an
  // unsupported version.
  Check(identity);
  return identity;
}

std::string HostName() {
  std::array<char, 256> name{};
#ifdef _WIN32
  DWORD size = static_cast<DWORD>(name.size());
  if (!GetComputerNameExA(ComputerNameDnsHostname, name.data(), &size)) return {};
#else
  // One byte less than the buffer is offered, so the last zero stays and the name is terminated
  // even if the system cuts it.
  if (gethostname(name.data(), name.size() - 1) != 0) return {};
#endif
  return name.data();
}

bool NamesThisComputer(const std::string& computer) {
  for (const char* alias : {".", "(local)", "localhost"}) {
    if (common::EqualsIgnoringAsciiCase(computer, alias)) return true;
  }
  return common::EqualsIgnoringAsciiCase(computer, LocalServerName());
}

}  // namespace

int ServerIdentity::MajorVersion() const {
  // "15.0.2000.5" has its first non-digit at 2 and gives 15. "abc" (0) and "2019.1" (4) give 0,
  // and so does "15" alone, since npos is greater than 2. With two digits at most, stoi cannot
  // overflow.
  const std::size_t digits = productVersion.find_first_not_of("0123456789");
  if (digits == 0 || digits > 2) return 0;
  return std::stoi(productVersion.substr(0, digits));
}

ServerIdentity ReadServerIdentity(const std::filesystem::path& instance) {
  if (std::optional<ServerIdentity> stored = ReadStored(instance)) return *stored;
  const ServerIdentity identity = NewIdentity(instance);
  Check(identity);
  Publish(instance, identity);
  // Returns what the file holds, not the identity made above: another process may have published a
  // different one first. Finding no file now means the link failed for another reason.
  if (std::optional<ServerIdentity> stored = ReadStored(instance)) return *stored;
  throw std::runtime_error("Não foi possível gravar " +
                           platform::os::Utf8String(IdentityFile(instance)));
}

std::filesystem::path DataFolderBelowServer(const ServerIdentity& identity) {
  const int major = identity.MajorVersion();
  const std::string& name = identity.instanceName;
  // The 2000 and 2005 layouts end in "Data" and the later ones in "DATA", which are different
  // folders on a case-sensitive file system.
  if (major == 8) return std::filesystem::path(name.empty() ? "MSSQL" : "MSSQL$" + name) / "Data";
  // The instance name plays no part for 2005: the folder is MSSQL.1 for a named instance as well.
  if (major == 9) return std::filesystem::path("MSSQL.1") / "MSSQL" / "Data";
  return std::filesystem::path("MSSQL" + std::to_string(major) + "." +
                               (name.empty() ? "MSSQLSERVER" : common::UpperCase(name))) /
         "MSSQL" / "DATA";
}

std::string LocalServerName() {
  const std::string host = HostName();
  // Cuts a full host name at its first dot: "db01.example" becomes "DB01". Without a dot find
  // gives npos and the whole name is kept.
  return common::UpperCase(host.substr(0, host.find('.')));
}

std::string ServerNameOf(const ServerIdentity& identity) {
  const std::string computer = LocalServerName();
  return identity.instanceName.empty() ? computer : computer + "\\" + identity.instanceName;
}

bool NamesInstance(const std::string& given, const ServerIdentity& identity) {
  const std::string name = common::Trim(given);
  const std::size_t backslash = name.find('\\');
  // Without a backslash the instance is empty and so matches only the default instance; the substr
  // below then takes the whole name as the computer.
  const std::string instance = backslash == std::string::npos ? "" : name.substr(backslash + 1);
  return NamesThisComputer(name.substr(0, backslash)) &&
         common::EqualsIgnoringAsciiCase(instance, identity.instanceName);
}

bool ReachesInstance(const std::string& given, const ServerIdentity& identity) {
  const std::string name = common::Trim(given);
  const std::size_t comma = name.find(',');
  if (comma == std::string::npos) return NamesInstance(name, identity);
  // The port is checked for its form only and is not compared with a port of this instance.
  if (!common::IsPortNumber(std::string_view(name).substr(comma + 1))) return false;
  const std::string server = name.substr(0, comma);
  if (server.find('\\') != std::string::npos) return NamesInstance(server, identity);
  // With no instance named, this instance's own name is filled in, so only the computer is really
  // tested: "PC,1433" becomes "PC\SQLEXPRESS" for an instance called SQLEXPRESS.
  return NamesInstance(
      identity.instanceName.empty() ? server : server + "\\" + identity.instanceName, identity);
}

}  // namespace platform::local
