// SPDX-License-Identifier: MIT
#include "platform/unattended/job_name.h"

#include <cstdint>
#include <cstdio>

namespace platform::unattended {
namespace {

constexpr std::size_t kHashSize = 9;  // "-" and eight hex digits

// FNV-1a, folded to 32 bits.
std::uint32_t Hash(const std::string& text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

bool IsContinuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// A cut at `at` splits no character and no "\xHH".
bool CutsWhole(const std::string& form, std::size_t at) {
  if (at < form.size() && IsContinuation(form[at])) return false;
  for (std::size_t back = 1; back <= 3 && back <= at; ++back) {
    if (form[at - back] == '\\' && form.compare(at - back, 2, "\\x") == 0) return false;
  }
  return true;
}

}  // namespace

std::string CappedName(const std::string& form, std::size_t most) {
  if (form.size() <= most) return form;
  std::size_t cut = most > kHashSize ? most - kHashSize : 0;
  while (cut > 0 && !CutsWhole(form, cut)) --cut;
  char hash[16];
  std::snprintf(hash, sizeof hash, "-%08x", static_cast<unsigned>(Hash(form)));
  return form.substr(0, cut) + hash;
}

}  // namespace platform::unattended
