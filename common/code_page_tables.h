// SPDX-License-Identifier: MIT
#pragma once

#include <array>

// The supported code pages' characters, and which of them are letters.
namespace common::code_page_tables {

using UpperHalf = std::array<char32_t, 128>;

extern const UpperHalf k437;
extern const UpperHalf k850;
extern const UpperHalf k1252;
extern const std::array<char32_t, 88> kLetters;

}  // namespace common::code_page_tables
