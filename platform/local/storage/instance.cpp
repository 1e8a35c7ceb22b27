#include "platform/local/storage/instance.h"

#include "platform/local/storage/server_identity.h"

#include <cctype>
#include <cstdlib>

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

bool IsDriveLetterPath(const std::string& path) {
  return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

}  // namespace

std::filesystem::path DefaultInstanceFolder() {
  if (const char* folder = NonEmptyVariable("UTILBD_INSTANCE")) return folder;
  // The generic folder, not the application's own, so that the program, the client and the batch
  // runner find the same instance whatever their application names.
  return PerUserDataFolder() / "utilbd" / "instance";
}

std::filesystem::path ProgramFilesFolder(const std::filesystem::path& instance) {
  return instance / "Program Files";
}

std::filesystem::path DataFolder(const std::filesystem::path& instance) {
  return ProgramFilesFolder(instance) / "Microsoft SQL Server" /
         DataFolderBelowServer(ReadServerIdentity(instance));
}

std::filesystem::path CatalogueFile(const std::filesystem::path& instance) {
  return instance / "catalogue.sqlite";
}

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

}  // namespace platform::local
