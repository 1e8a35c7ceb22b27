// SPDX-License-Identifier: MIT
#pragma once

class QAction;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QWidget;

namespace platform::qt {

// The main window's widgets, each with the object name of its component. The window owns the
// others.
struct MainWindowWidgets {
  QWidget* frmUtilBD = nullptr;
  QGroupBox* grbGerCpa = nullptr;
  QLabel* lblBase = nullptr;
  QComboBox* cbbDatabase = nullptr;
  QGroupBox* gpbParametros = nullptr;
  QLabel* CHBLoginSA = nullptr;
  QComboBox* cbbLogin = nullptr;
  QPushButton* btnGerar = nullptr;
  QPushButton* btnImporta = nullptr;
  QPushButton* btnBaseVazia = nullptr;
  QFrame* pnlSenha = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* edtSenha = nullptr;
  QMenu* ppmCpa = nullptr;
  QAction* mnuSetDefaultDatabase = nullptr;
  QAction* mnuDropDatabase = nullptr;
};

// Builds the window with its controls laid out, hidden; the caller owns `frmUtilBD`.
MainWindowWidgets BuildMainWindow();

}  // namespace platform::qt
