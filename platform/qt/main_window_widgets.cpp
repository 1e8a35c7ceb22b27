// SPDX-License-Identifier: MIT
#include "platform/qt/main_window_widgets.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QWidget>

#include "platform/qt/button_glyphs.h"
#include "platform/qt/window_fonts.h"

namespace platform::qt {

namespace {

// Builds the window from fixed pixel positions, each relative to the widget's parent.
// BuildMainWindow passes one struct through the builders; each fills in its own pointers and reads
// those set earlier, so BuildWindow must run first, and the buddies and the tab order come after
// all the controls they link. Every widget hangs below the window in the parent chain, so deleting
// the window deletes them too.
constexpr int kComboHeight = 21;

void Place(QWidget& widget, const QString& name, const QRect& geometry) {
  widget.setObjectName(name);
  widget.setGeometry(geometry);
}

void UseInfoBackground(QWidget& widget) {
  QPalette palette = widget.palette();
  // Base is the colour behind the text of an entry field, so the tooltip colour fills the field.
  // The palette is a copy and takes effect only through setPalette.
  palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
  widget.setPalette(palette);
}

QLabel* NewBoldLabel(QWidget* parent, const QString& name, const QString& text, QPoint position) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setFont(WindowFont(true));
  label->move(position);
  // The size is measured from the text in the bold font, so the font must be set before this.
  label->adjustSize();
  return label;
}

QComboBox* NewEditableCombo(QWidget* parent, const QString& name, const QRect& geometry) {
  auto* combo = new QComboBox(parent);
  Place(*combo, name, geometry);
  // This creates the inner line edit. Until then lineEdit() is null, so the completer and signal
  // calls below must follow it.
  combo->setEditable(true);
  // The box is a plain edit with a pick list: typing neither completes, nor adds items, nor
  // selects the item it happens to match.
  combo->setCompleter(nullptr);
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setDuplicatesEnabled(true);
  // The null member cuts every slot of the combo from this signal, which the edit emits on Enter
  // and when it loses the focus.
  QObject::disconnect(combo->lineEdit(), &QLineEdit::editingFinished, combo, nullptr);
  // The default policy measures every item; the database list may hold very many.
  combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // A view of another class is left as it is. With uniform sizes the list need not measure each
  // row, which matters for a long list.
  if (auto* list = qobject_cast<QListView*>(combo->view())) {
    list->setUniformItemSizes(true);
  }
  // The pick list is a window of its own, which takes no font from the box: its items are
  // drawn in the box's font (bold for cbbLogin, in its bold group).
  combo->view()->setFont(combo->font());
  UseInfoBackground(*combo);
  return combo;
}

QPushButton* NewGlyphButton(QWidget* parent, const QString& name, const QString& caption,
                            Glyph glyph, const QRect& geometry) {
  auto* button = new QPushButton(GlyphIcon(glyph), caption, parent);
  Place(*button, name, geometry);
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

void BuildWindow(MainWindowWidgets& widgets) {
  // CustomizeWindowHint drops the default title bar set, so the hints listed here decide it:
  // title, system menu and close button, but no minimise or maximise button.
  auto* window = new QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                          Qt::MSWindowsFixedSizeDialogHint);
  window->setObjectName(QStringLiteral("frmUtilBD"));
  window->setWindowTitle(QStringLiteral("Utilitário de Backup - MSSQL Server 1.0.0"));
  window->setFixedSize(360, 139);
  window->setFont(WindowFont(false));
  QPalette palette = window->palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::Button));
  window->setPalette(palette);
  widgets.frmUtilBD = window;

  widgets.grbGerCpa = new QGroupBox(window);
  // The box starts 3 pixels above the window and ends at -3 + 142 = 139, the window's height, so
  // the top strip of the box is cut off.
  Place(*widgets.grbGerCpa, QStringLiteral("grbGerCpa"), QRect(0, -3, 360, 142));
}

void BuildDatabaseBox(MainWindowWidgets& widgets) {
  QWidget* group = widgets.grbGerCpa;
  widgets.lblBase =
      NewBoldLabel(group, QStringLiteral("lblBase"), QStringLiteral("Base de Dados"), {4, 8});
  widgets.cbbDatabase =
      NewEditableCombo(group, QStringLiteral("cbbDatabase"), QRect(4, 24, 352, kComboHeight));
  // The combo and its inner edit are separate widgets, and a right-click lands on either. With
  // this policy both emit customContextMenuRequested, and the edit does not open its standard
  // menu.
  widgets.cbbDatabase->setContextMenuPolicy(Qt::CustomContextMenu);
  widgets.cbbDatabase->lineEdit()->setContextMenuPolicy(Qt::CustomContextMenu);
}

void BuildParameters(MainWindowWidgets& widgets) {
  widgets.gpbParametros = new QGroupBox(QStringLiteral("Parâmetros"), widgets.grbGerCpa);
  Place(*widgets.gpbParametros, QStringLiteral("gpbParametros"), QRect(4, 46, 352, 62));
  // Must be set before cbbLogin is made: the combo inherits the bold font, and NewEditableCombo
  // copies it to the pick list just once.
  widgets.gpbParametros->setFont(WindowFont(true));
  widgets.CHBLoginSA = NewBoldLabel(widgets.gpbParametros, QStringLiteral("CHBLoginSA"),
                                    QStringLiteral("Utilizar Login :"), {8, 16});
  widgets.cbbLogin = NewEditableCombo(widgets.gpbParametros, QStringLiteral("cbbLogin"),
                                      QRect(8, 31, 145, kComboHeight));
}

void BuildButtons(MainWindowWidgets& widgets) {
  QWidget* group = widgets.grbGerCpa;
  // The three buttons are 112 wide and start 118 apart, at 5, 123 and 241, which leaves gaps of 6
  // pixels; the last one ends at 353.
  widgets.btnGerar =
      NewGlyphButton(group, QStringLiteral("btnGerar"), QStringLiteral("&Gerar backup"),
                     Glyph::kGerar, QRect(5, 111, 112, 25));
  widgets.btnImporta =
      NewGlyphButton(group, QStringLiteral("btnImporta"), QStringLiteral("&Importar backup"),
                     Glyph::kImporta, QRect(123, 111, 112, 25));
  widgets.btnBaseVazia =
      NewGlyphButton(group, QStringLiteral("btnBaseVazia"), QStringLiteral("&Criar base vazia"),
                     Glyph::kBaseVazia, QRect(241, 111, 112, 25));
}

void BuildPasswordPanel(MainWindowWidgets& widgets) {
  widgets.pnlSenha = new QFrame(widgets.grbGerCpa);
  Place(*widgets.pnlSenha, QStringLiteral("pnlSenha"), QRect(90, 6, 162, 46));
  widgets.pnlSenha->setFrameShape(QFrame::Panel);
  widgets.pnlSenha->setFrameShadow(QFrame::Raised);
  widgets.pnlSenha->setAutoFillBackground(true);
  widgets.Label1 = NewBoldLabel(widgets.pnlSenha, QStringLiteral("Label1"),
                                QStringLiteral("Informe a senha:"), {8, 3});
  widgets.edtSenha = new QLineEdit(widgets.pnlSenha);
  Place(*widgets.edtSenha, QStringLiteral("edtSenha"), QRect(8, 17, 145, 24));
  widgets.edtSenha->setFont(PasswordFont());
  widgets.edtSenha->setEchoMode(QLineEdit::Password);
  widgets.edtSenha->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
  UseInfoBackground(*widgets.edtSenha);
}

void BuildPopupMenu(MainWindowWidgets& widgets) {
  widgets.ppmCpa = new QMenu(widgets.frmUtilBD);
  widgets.ppmCpa->setObjectName(QStringLiteral("ppmCpa"));
  // A menu is a window of its own: it takes no font from the window, only the system's.
  widgets.ppmCpa->setFont(WindowFont(false));
  widgets.mnuSetDefaultDatabase =
      widgets.ppmCpa->addAction(QStringLiteral("Set &Default Database"));
  widgets.mnuSetDefaultDatabase->setObjectName(QStringLiteral("mnuSetDefaultDatabase"));
  widgets.mnuDropDatabase = widgets.ppmCpa->addAction(QStringLiteral("D&rop Database"));
  widgets.mnuDropDatabase->setObjectName(QStringLiteral("mnuDropDatabase"));
}

// A label names its control: screen readers take a control's accessible name from its buddy.
void SetBuddies(const MainWindowWidgets& widgets) {
  widgets.lblBase->setBuddy(widgets.cbbDatabase);
  widgets.CHBLoginSA->setBuddy(widgets.cbbLogin);
  widgets.Label1->setBuddy(widgets.edtSenha);
}

void SetTabOrder(const MainWindowWidgets& widgets) {
  // Each call places its second widget right after its first. The pairs must run in this order,
  // each starting with the widget that ended the one before, or the chain breaks.
  QWidget::setTabOrder(widgets.cbbDatabase, widgets.cbbLogin);
  QWidget::setTabOrder(widgets.cbbLogin, widgets.btnGerar);
  QWidget::setTabOrder(widgets.btnGerar, widgets.btnImporta);
  QWidget::setTabOrder(widgets.btnImporta, widgets.btnBaseVazia);
  QWidget::setTabOrder(widgets.btnBaseVazia, widgets.edtSenha);
}

}  // namespace

MainWindowWidgets BuildMainWindow() {
  MainWindowWidgets widgets;
  BuildWindow(widgets);
  BuildDatabaseBox(widgets);
  BuildParameters(widgets);
  BuildButtons(widgets);
  BuildPasswordPanel(widgets);
  BuildPopupMenu(widgets);
  SetBuddies(widgets);
  SetTabOrder(widgets);
  return widgets;
}

}  // namespace platform::qt
