// SPDX-License-Identifier: MIT
#include "platform/local/storage/file_names.h"

#include <windows.h>

namespace platform::local {

// NTFS compares names by the system's upper-case table, as the ordinal comparison does.
bool SameFileName(const std::filesystem::path& left, const std::filesystem::path& right) {
  const std::wstring& a = left.native();
  const std::wstring& b = right.native();
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace platform::local
