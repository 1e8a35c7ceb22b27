// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace common {

// Which characters separate the parts of a path.
enum class PathStyle {
  kWindows,  // "\", "/" and ":"
  kPosix,    // "/"
};

#ifdef _WIN32
inline constexpr PathStyle kNativePathStyle = PathStyle::kWindows;
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr PathStyle kNativePathStyle = PathStyle::kPosix;
inline constexpr char kPathSeparator = '/';
#endif

// The path cut after its last separator; that final separator is dropped again unless it is
// the first character or follows another separator (so a drive root keeps its backslash and
// "/" stays "/"). A name without any separator gives the empty text.
std::string FolderOfPath(std::string_view path, PathStyle style = kNativePathStyle);

// The part of the path after its last separator.
std::string FileNameOfPath(std::string_view path, PathStyle style = kNativePathStyle);

}  // namespace common
