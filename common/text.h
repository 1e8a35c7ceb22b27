// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace common {

// Removes leading and trailing characters of code 32 or below.
std::string Trim(std::string_view text);

// True when the text is empty once trimmed.
bool IsBlank(std::string_view text);

// Turns the ASCII letters a to z into A to Z; every other byte, so every accented letter, stays.
// The text is taken by value: a text passed as a temporary is changed where it lies.
std::string UpperCase(std::string text);
char32_t UpperCase(char32_t character);

// Equality that ignores the letter case of ASCII letters only.
bool EqualsIgnoringAsciiCase(std::string_view left, std::string_view right);

// Replaces every occurrence of `from` by `to`, scanning once from left to right.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

}  // namespace common
