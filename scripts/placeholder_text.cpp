// SPDX-License-Identifier: MIT
#include "scripts/placeholder_text.h"

#include "common/text.h"

namespace scripts {

// Fills a template held as a list of pieces, each marked as template text or inserted value. It
// starts as one template piece; each replacement splits the template pieces around its hits and
// carries inserted ones over untouched, and joining the pieces in order gives the result.
PlaceholderText::PlaceholderText(std::string_view text) {
  pieces_.push_back({std::string(text), false});
}

PlaceholderText& PlaceholderText::Replace(std::string_view placeholder, std::string_view value) {
  // An empty placeholder would be found at the same position again and again, and the loop below
  // would not end.
  if (placeholder.empty()) return *this;
  const std::string trimmed = common::Trim(value);
  std::vector<Piece> result;
  for (Piece& piece : pieces_) {
    if (piece.inserted) {
      result.push_back(std::move(piece));
      continue;
    }
    std::string_view text = piece.text;
    std::size_t start = 0;
    for (std::size_t hit = text.find(placeholder); hit != std::string_view::npos;
         hit = text.find(placeholder, start)) {
      result.push_back({std::string(text.substr(start, hit - start)), false});
      result.push_back({trimmed, true});
      start = hit + placeholder.size();
    }
    // Keeps what follows the last hit, or the whole piece when there was none: "a X b" with X as 1
    // becomes "a ", "1", " b".
    result.push_back({std::string(text.substr(start)), false});
  }
  pieces_ = std::move(result);
  return *this;
}

std::string PlaceholderText::Str() const {
  std::string text;
  for (const Piece& piece : pieces_) text += piece.text;
  return text;
}

std::string ReplacePlaceholder(std::string_view placeholder, std::string_view value,
                               std::string_view text) {
  return PlaceholderText(text).Replace(placeholder, value).Str();
}

}  // namespace scripts
