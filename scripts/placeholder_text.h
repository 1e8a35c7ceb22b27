// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace scripts {

// A template being filled. Each replacement scans the text once from left to right, and a value
// it inserts is never searched again, neither by that step nor by any later one: a name or a
// path that happens to spell a placeholder stays as it is.
class PlaceholderText {
 public:
  explicit PlaceholderText(std::string_view text);

  // Replaces every occurrence of the placeholder, outside inserted values, by the trimmed value.
  PlaceholderText& Replace(std::string_view placeholder, std::string_view value);
  std::string Str() const;

 private:
  struct Piece {
    std::string text;
    bool inserted;
  };
  std::vector<Piece> pieces_;
};

// Returns the text with every occurrence of the placeholder replaced by the trimmed value.
std::string ReplacePlaceholder(std::string_view placeholder, std::string_view value,
                               std::string_view text);

}  // namespace scripts
