// SPDX-License-Identifier: MIT
#include "common/path.h"

namespace common {
namespace {

bool IsSeparator(char c, PathStyle style) {
  if (style == PathStyle::kWindows) return c == '\\' || c == '/' || c == ':';
  return c == '/';
}

std::size_t EndOfFolder(std::string_view path, PathStyle style) {
  std::size_t end = path.size();
  while (end > 0 && !IsSeparator(path[end - 1], style)) --end;
  return end;
}

}  // namespace

std::string FolderOfPath(std::string_view path, PathStyle style) {
  std::size_t end = EndOfFolder(path, style);
  // A final "\" goes, but a ":" stays: "C:" names the drive's current folder.
  if (end > 1 && path[end - 1] != ':' && !IsSeparator(path[end - 2], style)) --end;
  return std::string(path.substr(0, end));
}

std::string FileNameOfPath(std::string_view path, PathStyle style) {
  return std::string(path.substr(EndOfFolder(path, style)));
}

}  // namespace common
