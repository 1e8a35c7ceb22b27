// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace platform::qt {

// Hands every character typed into a box to `replace` before the box sees it; the box receives
// the returned characters instead (a returned U+0000 drops the character). Pasted text does not
// pass through here.
class TypedCharacterFilter final : public QObject {
 public:
  using Replace = std::function<char32_t(char32_t character)>;

  // Installs itself on the box, which owns it.
  TypedCharacterFilter(QWidget& box, Replace replace);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString Replaced(const QString& typed) const;

  Replace replace_;
};

}  // namespace platform::qt
