// SPDX-License-Identifier: MIT
#pragma once

#include <cstdio>
#include <string>

#include "platform/local/tds/tds_bytes.h"

// "Microsoft SQL Server" in UTF-16LE, as LOGINACK names the product.
#define UTILBD_MICROSOFT_SQL_SERVER                                                            \
  "4D00 6900 6300 7200 6F00 7300 6F00 6600 7400 2000 5300 5100 4C00 2000 5300 6500 7200 7600 " \
  "6500 7200"

namespace platform::local::tds {

// "FD 10 00" (spaces anywhere) as bytes.
inline Bytes FromHex(const std::string& text) {
  Bytes bytes;
  std::string digits;
  for (const char c : text) {
    if (c != ' ') digits += c;
  }
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

inline std::string ToHex(const Bytes& bytes) {
  std::string text;
  char pair[4];
  for (const std::uint8_t byte : bytes) {
    std::snprintf(pair, sizeof pair, "%02X ", byte);
    text += pair;
  }
  return text;
}

}  // namespace platform::local::tds
