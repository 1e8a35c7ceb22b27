// SPDX-License-Identifier: MIT
#include "platform/local/storage/instance.h"

#include "platform/local/storage/server_identity.h"

#include <cctype>
#include <cstdlib>

#ifdef _WIN32
#include <algorithm>
#include <cwctype>
#include <fstream>
#include <optional>

#include "platform/os/native.h"
#include "platform/os/utf8_path.h"
#endif

namespace platform::local {

namespace {

const char* NonEmptyVariable(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

// Where the system keeps per-user data: %LOCALAPPDATA% on Windows, the XDG data folder elsewhere.
std::filesystem::path PerUserDataFolder() {
#ifdef _WIN32
  if (const char* local = NonEmptyVariable("LOCALAPPDATA")) return local;
#else
  if (const char* xdg = NonEmptyVariable("XDG_DATA_HOME"); xdg && *xdg == '/') return xdg;
  if (const char* home = NonEmptyVariable("HOME")) {
    return std::filesystem::path(home) / ".local" / "share";
  }
#endif
  return std::filesystem::temp_directory_path();
}

#ifdef _WIN32
std::filesystem::path DataFolderUnder(const std::filesystem::path& programFiles) {
  return programFiles / "Microsoft SQL Server" / "MSSQL" / "Data";
}

// The program-files folder the registry gives the program, as the real server's data folder
// sits under it; empty when the registry names none or its data folder cannot be written.
std::filesystem::path WritableSystemProgramFiles() {
  const std::filesystem::path folder =
      platform::os::Utf8Path(platform::os::native::ProgramFilesDir({}));
  if (folder.empty()) return {};
  std::error_code error;
  const std::filesystem::path data = DataFolderUnder(folder);
  std::filesystem::create_directories(data, error);
  const std::filesystem::path probe = data / ".utilbd-probe";
  const bool writable = std::ofstream(probe).good();
  std::filesystem::remove(probe, error);
  return writable ? folder : std::filesystem::path();
}

// Only the machine's own instance is the server there; one named by UTILBD_INSTANCE is a server
// of its own, and two servers cannot share a data folder.
std::filesystem::path SystemProgramFilesFor(const std::filesystem::path& instance) {
  if (const char* named = std::getenv("UTILBD_INSTANCE"); named && *named) return {};
  if (instance.lexically_normal() != DefaultInstanceFolder().lexically_normal()) return {};
  return WritableSystemProgramFiles();
}

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// Windows compares names without regard to letter case.
bool SameName(const std::filesystem::path& a, const std::filesystem::path& b) {
  const std::wstring x = a.wstring();
  const std::wstring y = b.wstring();
  return x.size() == y.size() &&
         std::equal(x.begin(), x.end(), y.begin(),
                    [](wchar_t l, wchar_t r) { return std::towlower(l) == std::towlower(r); });
}

// The part of the path below the folder, when it lies below it.
std::optional<std::filesystem::path> Below(const std::filesystem::path& path,
                                           const std::filesystem::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;
    if (p == path.end() || !SameName(*p, *f)) return std::nullopt;
  }
  std::filesystem::path rest;
  for (; p != path.end(); ++p) rest /= *p;
  return rest;
}
#else
bool IsDriveLetterPath(const std::string& path) {
  return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}
#endif

}  // namespace

std::filesystem::path DefaultInstanceFolder() {
  if (const char* folder = NonEmptyVariable("UTILBD_INSTANCE")) return folder;
  // The generic folder, not the application's own, so that the program, the client and the batch
  // runner find the same instance whatever their application names.
  return PerUserDataFolder() / "utilbd" / "instance";
}

std::filesystem::path ProgramFilesFolder(const std::filesystem::path& instance) {
#ifdef _WIN32
  if (auto system = SystemProgramFilesFor(instance); !system.empty()) return system;
#endif
  return instance / "Program Files";
}

std::filesystem::path DataFolder(const std::filesystem::path& instance) {
  return ProgramFilesFolder(instance) / "Microsoft SQL Server" /
         DataFolderBelowServer(ReadServerIdentity(instance));
}

std::filesystem::path CatalogueFile(const std::filesystem::path& instance) {
  return instance / "catalogue.sqlite";
}

#ifdef _WIN32
// Drive and network paths are this machine's own; a rooted or relative one is taken in the
// instance folder. What the program names under the registry's program-files folder moves to
// the stand-in's own when that one is used instead, as Windows' virtual store does.
std::filesystem::path ResolveServerPath(const std::filesystem::path& instance,
                                        const std::string& serverPath) {
  std::filesystem::path given = platform::os::Utf8Path(serverPath);
  // A network path (\\host\share) stays as it is; the C++ library does not take it as rooted.
  if (serverPath.size() > 2 && IsSeparator(serverPath[0]) && IsSeparator(serverPath[1])) {
    return given.make_preferred();
  }
  if (!given.is_absolute()) return (instance / given.relative_path()).lexically_normal();
  const std::filesystem::path path = given.lexically_normal();
  const std::filesystem::path system =
      platform::os::Utf8Path(platform::os::native::ProgramFilesDir({}));
  if (system.empty() || !SystemProgramFilesFor(instance).empty()) return path;
  const auto rest = Below(path, system.lexically_normal());
  return rest ? (ProgramFilesFolder(instance) / *rest).lexically_normal() : path;
}
#else
std::filesystem::path ResolveServerPath(const std::filesystem::path& instance,
                                        const std::string& serverPath) {
  std::string path = serverPath;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  if (IsDriveLetterPath(path)) {
    return (instance / std::string(1, path[0]) /
            std::filesystem::path(path.substr(2)).relative_path())
        .lexically_normal();
  }
  // A network path (\\host\share) and a rooted one (\a) both land in the instance folder.
  if (serverPath.starts_with("\\\\")) return (instance / path.substr(2)).lexically_normal();
  if (serverPath.starts_with('\\')) return (instance / path.substr(1)).lexically_normal();
  if (!path.empty() && path[0] == '/') return std::filesystem::path(path).lexically_normal();
  return (instance / path).lexically_normal();
}
#endif

}  // namespace platform::local
