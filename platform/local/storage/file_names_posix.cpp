// SPDX-License-Identifier: MIT
#include "platform/local/storage/file_names.h"

namespace platform::local {

bool SameFileName(const std::filesystem::path& left, const std::filesystem::path& right) {
  return left == right;
}

}  // namespace platform::local
