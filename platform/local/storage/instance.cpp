#include "platform/local/storage/instance.h"

#include <QStandardPaths>
#include <QString>
#include <cctype>
#include <cstdlib>

namespace platform::local {

namespace {

std::filesystem::path PerUserDataFolder() {
  const QString generic = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (!generic.isEmpty()) return std::filesystem::path(generic.toStdString());
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::filesystem::path(home) / ".local" / "share";
  }
  return std::filesystem::temp_directory_path();
}

bool IsDriveLetterPath(const std::string& path) {
  return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

}  // namespace

std::filesystem::path DefaultInstanceFolder() {
  if (const char* folder = std::getenv("UTILBD_INSTANCE"); folder && *folder) {
    return std::filesystem::path(folder);
  }
  // The generic folder, not the application's own, so that the program, the client and the batch
  // runner find the same instance whatever their application names.
  return PerUserDataFolder() / "utilbd" / "instance";
}

std::filesystem::path ProgramFilesFolder(const std::filesystem::path& instance) {
  return instance / "Program Files";
}

std::filesystem::path DataFolder(const std::filesystem::path& instance) {
  return ProgramFilesFolder(instance) / "Microsoft SQL Server" / "MSSQL" / "Data";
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
