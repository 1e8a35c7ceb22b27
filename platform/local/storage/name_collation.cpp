// SPDX-License-Identifier: MIT
#include "platform/local/storage/name_collation.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/utf8.h"

namespace platform::local {

namespace {

// One collation element: a primary weight (0: none) and a secondary one (0: none).
struct Element {
  std::uint32_t primary;
  std::uint8_t secondary;
};

// Secondary weights, in the order the Unicode collation gives the accents.
enum Secondary : std::uint8_t {
  kCommon = 1,
  kAcute,
  kGrave,
  kCircumflex,
  kCaron,
  kRing,
  kDiaeresis,
  kTilde,
  kCedilla,
  kStroke,
  kLigature,
};

// Blanks, punctuation and symbols of Latin-1 and Windows-1252, in their collation order.
constexpr std::u32string_view kSymbols =
    U" \u00A0_-\u2013\u2014,;:!\u00A1?\u00BF.\u2026\u00B7'\u2018\u2019\u201A\u2039\u203A\""
    U"\u201C\u201D\u201E\u00AB\u00BB()[]{}\u00A7\u00B6@*/\u2044\\&#%\u2030\u2020\u2021\u2022`"
    U"\u00B4\u02DC^\u00AF\u00A8\u00B8\u02C6\u00B0\u00A9\u00AE+\u00B1\u00F7\u00D7<=>\u00AC|"
    U"\u00A6~\u00A4\u00A2$\u00A3\u00A5\u20AC";
// Letters with a primary weight of their own, in order; the others are variants of these.
constexpr std::u32string_view kLetters = U"abcdef\u0192ghijklmnopqrstuvwxyz\u00FE\u00B5";

constexpr std::uint32_t kSymbolBase = 0x100;
constexpr std::uint32_t kDigitBase = 0x400;
constexpr std::uint32_t kLetterBase = 0x500;
constexpr std::uint32_t kOtherBase = 0x10000;

std::uint32_t SymbolWeight(char32_t character) {
  const std::size_t at = kSymbols.find(character);
  if (at == std::u32string_view::npos) return 0;
  // A no-break space is a blank.
  return kSymbolBase + static_cast<std::uint32_t>(character == U'\u00A0' ? 0 : at);
}

std::uint32_t LetterWeight(char32_t letter) {
  return kLetterBase + static_cast<std::uint32_t>(kLetters.find(letter));
}

// What an accented Latin letter is: its base letter and its accent.
struct Variant {
  char32_t base;
  Secondary accent;
};

// U+00E0 to U+00FF (the capitals are folded onto them); a zero base marks what is no variant of one
// letter.
constexpr std::array<Variant, 32> kLatin1Letters = {{
    {U'a', kGrave},      {U'a', kAcute}, {U'a', kCircumflex}, {U'a', kTilde},
    {U'a', kDiaeresis},  {U'a', kRing},  {0, kCommon},        {U'c', kCedilla},
    {U'e', kGrave},      {U'e', kAcute}, {U'e', kCircumflex}, {U'e', kDiaeresis},
    {U'i', kGrave},      {U'i', kAcute}, {U'i', kCircumflex}, {U'i', kDiaeresis},
    {U'd', kStroke},     {U'n', kTilde}, {U'o', kGrave},      {U'o', kAcute},
    {U'o', kCircumflex}, {U'o', kTilde}, {U'o', kDiaeresis},  {0, kCommon},
    {U'o', kStroke},     {U'u', kGrave}, {U'u', kAcute},      {U'u', kCircumflex},
    {U'u', kDiaeresis},  {U'y', kAcute}, {0, kCommon},        {0, kCommon},
}};

char32_t LowerLatin(char32_t character) {
  if (character >= U'A' && character <= U'Z') return character + 32;
  if (character >= 0xC0 && character <= 0xDE && character != 0xD7) return character + 32;
  return character;
}

void AppendLetter(std::vector<Element>& out, char32_t letter, Secondary accent = kCommon) {
  out.push_back({LetterWeight(letter), kCommon});
  if (accent != kCommon) out.push_back({0, accent});
}

// Letters written as two, which sort as those two with a mark of their own.
bool AppendLigature(std::vector<Element>& out, char32_t character) {
  static constexpr std::array<std::pair<char32_t, std::u32string_view>, 5> kLigatures = {
      {{0xE6, U"ae"}, {0xDF, U"ss"}, {0x153, U"oe"}, {0x152, U"oe"}, {0x2122, U"tm"}}};
  for (const auto& [ligature, letters] : kLigatures) {
    if (LowerLatin(character) != ligature && character != ligature) continue;
    out.push_back({LetterWeight(letters[0]), kCommon});
    if (ligature != 0x2122) out.push_back({0, kLigature});
    out.push_back({LetterWeight(letters[1]), kCommon});
    return true;
  }
  return false;
}

bool AppendAccented(std::vector<Element>& out, char32_t character) {
  switch (character) {
    case 0x160:
    case 0x161:
      AppendLetter(out, U's', kCaron);
      return true;
    case 0x17D:
    case 0x17E:
      AppendLetter(out, U'z', kCaron);
      return true;
    case 0x178:
    case 0xFF:
      AppendLetter(out, U'y', kDiaeresis);
      return true;
    case 0xAA:
      AppendLetter(out, U'a');
      return true;
    case 0xBA:
      AppendLetter(out, U'o');
      return true;
    default:
      break;
  }
  const char32_t lower = LowerLatin(character);
  if (lower < 0xE0 || lower > 0xFF) return false;
  const Variant variant = kLatin1Letters[lower - 0xE0];
  if (variant.base == 0) return false;
  AppendLetter(out, variant.base, variant.accent);
  return true;
}

bool AppendDigit(std::vector<Element>& out, char32_t character) {
  static constexpr std::u32string_view kSuperscripts = U"\u00B9\u00B2\u00B3";
  static constexpr std::array<std::pair<char32_t, std::u32string_view>, 3> kFractions = {
      {{0xBD, U"1\u20442"}, {0xBC, U"1\u20444"}, {0xBE, U"3\u20444"}}};
  if (character >= U'0' && character <= U'9') {
    out.push_back({kDigitBase + (character - U'0'), kCommon});
    return true;
  }
  if (const std::size_t at = kSuperscripts.find(character); at != std::u32string_view::npos) {
    out.push_back({kDigitBase + 1 + static_cast<std::uint32_t>(at), kCommon});
    return true;
  }
  for (const auto& [fraction, spelled] : kFractions) {
    if (character != fraction) continue;
    out.push_back({kDigitBase + (spelled[0] - U'0'), kCommon});
    out.push_back({SymbolWeight(spelled[1]), kCommon});
    out.push_back({kDigitBase + (spelled[2] - U'0'), kCommon});
    return true;
  }
  return false;
}

void AppendElements(std::vector<Element>& out, char32_t character) {
  if (character == 0xAD) return;  // a soft hyphen weighs nothing
  const char32_t lower = LowerLatin(character);
  if (kLetters.find(lower) != std::u32string_view::npos) return AppendLetter(out, lower);
  if (AppendDigit(out, character) || AppendLigature(out, character) ||
      AppendAccented(out, character)) {
    return;
  }
  if (const std::uint32_t symbol = SymbolWeight(character)) {
    out.push_back({symbol, kCommon});
    return;
  }
  // Other scripts sort after the Latin letters, by code point.
  out.push_back({kOtherBase + static_cast<std::uint32_t>(character), kCommon});
}

std::vector<Element> ElementsOf(std::string_view name) {
  std::vector<Element> elements;
  elements.reserve(name.size());
  for (const char32_t character : common::DecodeUtf8(name)) AppendElements(elements, character);
  return elements;
}

template <typename Weight>
int CompareLevel(const std::vector<Element>& left, const std::vector<Element>& right,
                 Weight weight) {
  auto l = left.begin();
  auto r = right.begin();
  for (;;) {
    while (l != left.end() && weight(*l) == 0) ++l;
    while (r != right.end() && weight(*r) == 0) ++r;
    if (l == left.end() || r == right.end()) return (l != left.end()) - (r != right.end());
    if (weight(*l) != weight(*r)) return weight(*l) < weight(*r) ? -1 : 1;
    ++l;
    ++r;
  }
}

}  // namespace

int CompareNamesAsServer(std::string_view left, std::string_view right) {
  const std::vector<Element> l = ElementsOf(left);
  const std::vector<Element> r = ElementsOf(right);
  if (const int primary = CompareLevel(l, r, [](const Element& e) { return e.primary; })) {
    return primary;
  }
  return CompareLevel(l, r, [](const Element& e) { return std::uint32_t{e.secondary}; });
}

}  // namespace platform::local
