// SPDX-License-Identifier: MIT
#pragma once

#include <initializer_list>
#include <string>

#include "common/path.h"

namespace fakes {

// The bytes of a written script: each line followed by CR LF.
inline std::string ScriptText(std::initializer_list<std::string> lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// A path in the platform's own form, from its parts.
inline std::string NativePath(std::initializer_list<std::string> parts) {
  std::string path;
  for (const auto& part : parts) path += common::kPathSeparator + part;
  return path;
}

}  // namespace fakes
