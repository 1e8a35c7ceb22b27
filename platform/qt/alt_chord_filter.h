// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

class QWidget;

namespace platform::qt {

// Keeps Alt chords out of a text box: with Alt held a key is a command (a button's accelerator,
// or nothing when there is none or its button is disabled), never a typed character. Alt with
// Ctrl is AltGr on Windows and still types.
class AltChordFilter final : public QObject {
 public:
  // Installs itself on the box, which owns it.
  explicit AltChordFilter(QWidget& box);

  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace platform::qt
