// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTest>

#include "platform/qt/qt_compat.h"
#include "platform/qt/qt_main_view.h"
#include "platform/qt/window_fonts.h"

namespace {

using namespace Qt::StringLiterals;

using platform::qt::QtMainView;

// Checks the fixed look of the main view: window flags, control geometry, fonts, colours,
// captions, tab order, accessible names and screen position. Each test builds its own QtMainView
// and looks widgets up by object name, so renaming an object breaks its lookups. The Placement
// table drives the geometry test; several others loop over a small local table, with SCOPED_TRACE
// putting the entry's name into the failure message. The tests for the icon, focus and centring
// show the window and wait for it first, because those results depend on a live window.
struct Placement {
  const char* name;
  const char* parent;
  QRect geometry;  // an empty size: only the position is laid out
};

// Positions are relative to the direct parent, so they add up along the chain: edtSenha at (8, 17)
// in pnlSenha at (90, 6) in grbGerCpa at (0, -3) sits at (98, 20) in the window. The outer box
// starts at -3 with height 142 and so ends at 139, the window's height.
const Placement kPlacements[] = {
    {"grbGerCpa", "frmUtilBD", {0, -3, 360, 142}},
    {"lblBase", "grbGerCpa", {4, 8, 0, 0}},
    {"cbbDatabase", "grbGerCpa", {4, 24, 352, 21}},
    {"gpbParametros", "grbGerCpa", {4, 46, 352, 62}},
    {"CHBLoginSA", "gpbParametros", {8, 16, 0, 0}},
    {"cbbLogin", "gpbParametros", {8, 31, 145, 21}},
    {"btnGerar", "grbGerCpa", {5, 111, 112, 25}},
    {"btnImporta", "grbGerCpa", {123, 111, 112, 25}},
    {"btnBaseVazia", "grbGerCpa", {241, 111, 112, 25}},
    {"pnlSenha", "grbGerCpa", {90, 6, 162, 46}},
    {"Label1", "pnlSenha", {8, 3, 0, 0}},
    {"edtSenha", "pnlSenha", {8, 17, 145, 24}},
};

QString Name(const char* name) {
  return QString::fromLatin1(name);
}

TEST(MainViewLayout, WindowIsFixedWithCaptionAndCloseBoxOnly) {
  QtMainView view;
  QWidget* window = view.Window();
  EXPECT_EQ(window->objectName(), u"frmUtilBD");
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Utilitário de Backup - MSSQL Server 1.0.0"));
  EXPECT_EQ(window->size(), QSize(360, 139));
  // Equal minimum and maximum sizes are what keep the window from being resized.
  EXPECT_EQ(window->minimumSize(), QSize(360, 139));
  EXPECT_EQ(window->maximumSize(), QSize(360, 139));
  const Qt::WindowFlags flags = window->windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
}

// The icon is decoded only once the window has been painted, so that it does not hold the window
// back; it then carries every size.
TEST(MainViewLayout, WindowGetsTheProgramIconAtEverySizeOncePainted) {
  QtMainView view;
  QWidget* window = view.Window();
  EXPECT_TRUE(window->windowIcon().availableSizes().isEmpty());
  view.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  ASSERT_TRUE(
      QTest::qWaitFor([window] { return !window->windowIcon().availableSizes().isEmpty(); }));
  const QIcon icon = window->windowIcon();
  const QList<QSize> sizes = icon.availableSizes();
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
    // QIcon may return a smaller pixmap than the one asked for, so the exact size shows that this
    // size was really served.
    EXPECT_EQ(icon.pixmap(QSize(size, size)).size(), QSize(size, size)) << size;
  }
}

TEST(MainViewLayout, EveryControlSitsInItsParentAtItsPlace) {
  QtMainView view;
  for (const Placement& placement : kPlacements) {
    SCOPED_TRACE(placement.name);
    auto* widget = view.Find<QWidget>(Name(placement.name));
    // Stops the test here, since the lines below dereference the widget.
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->parentWidget()->objectName(), Name(placement.parent));
    // A rectangle with zero width or height counts as empty, so {4, 8, 0, 0} checks only the
    // position (4, 8). Those labels take their size from their text and font.
    if (placement.geometry.isEmpty()) {
      EXPECT_EQ(widget->pos(), placement.geometry.topLeft());
    } else {
      EXPECT_EQ(widget->geometry(), placement.geometry);
    }
  }
}

TEST(MainViewLayout, FontsAreTheWindowFamilyAtTheirSizesAndWeights) {
  struct FontCase {
    const char* name;
    int pixelSize;
    bool bold;
  };
  const FontCase cases[] = {
      {"frmUtilBD", 11, false},    {"lblBase", 11, true},     {"cbbDatabase", 11, false},
      {"gpbParametros", 11, true}, {"CHBLoginSA", 11, true},  {"cbbLogin", 11, true},
      {"btnGerar", 11, false},     {"btnImporta", 11, false}, {"btnBaseVazia", 11, false},
      {"pnlSenha", 11, false},     {"Label1", 11, true},      {"edtSenha", 13, true},
      {"ppmCpa", 11, false},
  };
  QtMainView view;
  for (const FontCase& font : cases) {
    SCOPED_TRACE(font.name);
    // QFontInfo describes the font that was actually matched, not the one requested, so a silent
    // fallback to another family fails here. The popup menu ppmCpa is looked up as a widget like
    // the rest.
    const QFontInfo info(view.Find<QWidget>(Name(font.name))->font());
    EXPECT_EQ(info.family(), platform::qt::WindowFontFamily());
    EXPECT_EQ(info.pixelSize(), font.pixelSize);
    EXPECT_EQ(info.bold(), font.bold);
  }
}

TEST(MainViewLayout, NoCaptionIsCut) {
  QtMainView view;
  for (const char* name : {"btnGerar", "btnImporta", "btnBaseVazia"}) {
    SCOPED_TRACE(name);
    const auto* button = view.Find<QPushButton>(Name(name));
    // The size hint covers the caption, the glyph and the style's margins together, so a longer
    // caption or a larger icon can break this while the button keeps its fixed size.
    EXPECT_LE(button->sizeHint().width(), button->width());
    EXPECT_LE(button->sizeHint().height(), button->height());
  }
  // A label must show its whole text inside its parent, above the control under it.
  const std::pair<const char*, const char*> labelsAbove[] = {
      {"lblBase", "cbbDatabase"}, {"CHBLoginSA", "cbbLogin"}, {"Label1", "edtSenha"}};
  for (const auto& [labelName, belowName] : labelsAbove) {
    SCOPED_TRACE(labelName);
    const auto* label = view.Find<QLabel>(Name(labelName));
    const QFontMetrics metrics(label->font());
    EXPECT_LE(metrics.horizontalAdvance(label->text()), label->width());
    EXPECT_GE(label->height(), metrics.height());
    EXPECT_TRUE(label->parentWidget()->rect().contains(label->geometry()));
    // QRect::bottom() is y + height - 1. lblBase starts at 8, so with a height of 16 it ends on
    // row 23, just above cbbDatabase at 24.
    EXPECT_LE(label->geometry().bottom(), view.Find<QWidget>(Name(belowName))->y());
  }
  const auto* group = view.Find<QGroupBox>(u"gpbParametros"_s);
  EXPECT_EQ(group->title(), QStringLiteral("Parâmetros"));
  EXPECT_LE(QFontMetrics(group->font()).horizontalAdvance(group->title()), group->width());
  const auto* password = view.Find<QLineEdit>(u"edtSenha"_s);
  EXPECT_LE(QFontMetrics(password->font()).height(), password->height());
}

TEST(MainViewLayout, ColoursAndPasswordEcho) {
  QtMainView view;
  const QPalette palette = QApplication::palette();
  EXPECT_EQ(view.Window()->palette().color(QPalette::Window), palette.color(QPalette::Button));
  for (const char* name : {"cbbDatabase", "cbbLogin"}) {
    SCOPED_TRACE(name);
    // lineEdit() is null for a combo box that is not editable, so both boxes must stay editable.
    // The colour is checked on the inner edit, which carries its own palette.
    const auto* edit = view.Find<QComboBox>(Name(name))->lineEdit();
    EXPECT_EQ(edit->palette().color(QPalette::Base), palette.color(QPalette::ToolTipBase));
  }
  auto* password = view.Find<QLineEdit>(u"edtSenha"_s);
  EXPECT_EQ(password->palette().color(QPalette::Base), palette.color(QPalette::ToolTipBase));
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  // The echo mode only hides the text; the style chooses the character drawn. The widget is passed
  // along because a style may answer differently for each one.
  EXPECT_EQ(password->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, password),
            '*');
  auto* panel = view.Find<QFrame>(u"pnlSenha"_s);
  EXPECT_EQ(panel->frameShape(), QFrame::Panel);
  EXPECT_EQ(panel->frameShadow(), QFrame::Raised);
}

TEST(MainViewLayout, ButtonsHaveCaptionsGlyphsWithDisabledLookAndNoDefault) {
  const std::pair<const char*, const char*> buttons[] = {{"btnGerar", "&Gerar backup"},
                                                         {"btnImporta", "&Importar backup"},
                                                         {"btnBaseVazia", "&Criar base vazia"}};
  QtMainView view;
  for (const auto& [name, caption] : buttons) {
    SCOPED_TRACE(name);
    const auto* button = view.Find<QPushButton>(Name(name));
    // text() returns the caption with its ampersand, which marks the Alt shortcut letter, so the
    // shortcuts are checked as well.
    EXPECT_EQ(button->text(), QString::fromUtf8(caption));
    const QImage normal = button->icon().pixmap(16, 16, QIcon::Normal).toImage();
    const QImage disabled = button->icon().pixmap(16, 16, QIcon::Disabled).toImage();
    EXPECT_EQ(normal.size(), QSize(16, 16));
    EXPECT_EQ(disabled.size(), QSize(16, 16));
    // Compares pixels, so a disabled glyph that looks the same as the normal one fails.
    EXPECT_NE(normal, disabled);
    // In a dialog, an auto-default button can become the one that Enter presses, so both
    // properties must be off.
    EXPECT_FALSE(button->autoDefault());
    EXPECT_FALSE(button->isDefault());
  }
}

TEST(MainViewLayout, FocusStartsInTheDatabaseBoxAndTabsThroughTheControls) {
  QtMainView view;
  // Tab skips hidden widgets, so hiding the panel takes edtSenha out of the cycle below.
  view.SetVisible(platform::Control::pnlSenha, false);
  view.Show();
  // focusWidget() is null until the window is active, and the key clicks need a widget to go to.
  ASSERT_TRUE(QTest::qWaitForWindowActive(view.Window()));
  EXPECT_TRUE(view.HasFocus(platform::Control::cbbDatabase));
  // Starts from cbbDatabase and ends there again, so five Tabs show that the chain closes on
  // itself.
  const char* cycle[] = {"cbbLogin", "btnGerar", "btnImporta", "btnBaseVazia", "cbbDatabase"};
  for (const char* name : cycle) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), Name(name));
  }
  // With the panel visible, edtSenha joins the chain right after btnBaseVazia, where Tab went to
  // cbbDatabase before.
  view.SetVisible(platform::Control::pnlSenha, true);
  view.SetFocus(platform::Control::btnBaseVazia);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_TRUE(view.HasFocus(platform::Control::edtSenha));
  view.SetFocus(platform::Control::cbbLogin);
  EXPECT_TRUE(view.HasFocus(platform::Control::cbbLogin));
  EXPECT_FALSE(view.HasFocus(platform::Control::cbbDatabase));
}

// Screen readers name a control after the label that has it as buddy.
TEST(MainViewLayout, EachTextBoxIsNamedByItsLabel) {
  QtMainView view;
  const std::pair<const char*, QString> names[] = {{"cbbDatabase", u"Base de Dados"_s},
                                                   {"cbbLogin", u"Utilizar Login :"_s},
                                                   {"edtSenha", u"Informe a senha:"_s}};
  for (const auto& [control, name] : names) {
    SCOPED_TRACE(control);
    // Qt keeps ownership of the returned interface, so it must not be deleted here.
    QAccessibleInterface* accessible =
        QAccessible::queryAccessibleInterface(view.Find<QWidget>(Name(control)));
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), name);
  }
}

TEST(MainViewLayout, ShowCentresTheWindowOnTheScreen) {
  QtMainView view;
  EXPECT_FALSE(view.IsShowing());
  view.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view.Window()));
  EXPECT_TRUE(view.IsShowing());
  const QPoint offset = view.Window()->frameGeometry().center() -
                        view.Window()->screen()->availableGeometry().center();
  // Within the frame, which is known only once shown.
  EXPECT_LE(offset.manhattanLength(), 8);
}

}  // namespace
