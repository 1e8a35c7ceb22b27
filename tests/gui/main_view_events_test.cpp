// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "common/text.h"
#include "platform/qt/application_title.h"
#include "platform/qt/event_guard.h"
#include "platform/qt/qt_compat.h"
#include "platform/qt/qt_main_view.h"
#include "recording_events.h"

namespace {

using namespace Qt::StringLiterals;
using platform::Control;
using platform::qt::QtMainView;
using Calls = std::vector<std::string>;

// Drives a shown QtMainView with synthetic keys, clicks and context-menu requests, and checks both
// the controls and what the subscriber was told. RecordingEvents keeps the event names in `calls`
// and the typed characters in `typed`; its hooks replaceTyped and onEvent let a test change a
// character or act inside an event. The window must be active before keys are sent, because the
// helper that moves the focus returns the application's focus widget. Tests clear `calls` after
// their own preparation, so that only the user's action is compared.
class MainViewEvents : public ::testing::Test {
 protected:
  // Subscribing comes before showing. A failed ASSERT here makes GoogleTest skip the test body,
  // which could not work without an active window.
  void SetUp() override {
    view.Subscribe(&events);
    view.Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.Window()));
  }

  // Gives a control the focus and returns the widget that now receives the keys.
  QWidget* Focus(Control control) {
    view.SetFocus(control);
    // Asking the application, not the control, gives the widget that a user's keys would really go
    // to.
    return QApplication::focusWidget();
  }

  QComboBox* Box(const char* name) { return view.Find<QComboBox>(QString::fromLatin1(name)); }

  QtMainView view;
  RecordingEvents events;
};

// The subscriber sees each character as typed, and the box receives what the subscriber returns.
// The replacement used here leaves "ç" as it is, hence "VENDAS ç".
TEST_F(MainViewEvents, TypedCharactersReachTheBoxAsTheSubscriberReturnsThem) {
  events.replaceTyped = [](char32_t c) { return common::UpperCase(c); };
  QWidget* box = Focus(Control::cbbDatabase);
  QTest::keyClicks(box, u"vendas "_s);
  QTest::sendKeyEvent(QTest::Click, box, Qt::Key_Ccedilla, u"ç"_s, Qt::NoModifier);
  EXPECT_EQ(view.Text(Control::cbbDatabase), "VENDAS ç");
  EXPECT_EQ(events.typed, (std::vector<char32_t>{U'v', U'e', U'n', U'd', U'a', U's', U' ', U'ç'}));
  // One change for each character: seven for "vendas " with its space, and one for the "ç".
  EXPECT_EQ(std::count(events.calls.begin(), events.calls.end(), "cbbDatabaseChange"), 8);
}

TEST_F(MainViewEvents, ACharacterReplacedByNulIsDropped) {
  // Returning NUL means that the character is not to be entered, so "axb" leaves "ab".
  events.replaceTyped = [](char32_t character) { return character == U'x' ? U'\0' : character; };
  QTest::keyClicks(Focus(Control::cbbDatabase), u"axb"_s);
  EXPECT_EQ(view.Text(Control::cbbDatabase), "ab");
}

// Pasted text does not pass through replaceTyped, so it stays in lower case, and the six letters
// raise one change together.
TEST_F(MainViewEvents, APasteKeepsItsCaseAndRaisesTheChange) {
  events.replaceTyped = [](char32_t c) { return common::UpperCase(c); };
  QApplication::clipboard()->setText(u"vendas"_s);
  QTest::keyClick(Focus(Control::cbbDatabase), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(view.Text(Control::cbbDatabase), "vendas");
  EXPECT_EQ(std::count(events.calls.begin(), events.calls.end(), "cbbDatabaseChange"), 1);
}

TEST_F(MainViewEvents, PickingAnItemRaisesTheChangeAndTypingDeselects) {
  const std::pair<Control, const char*> boxes[] = {{Control::cbbDatabase, "cbbDatabaseChange"},
                                                   {Control::cbbLogin, "cbbLoginChange"}};
  for (const auto& [box, change] : boxes) {
    SCOPED_TRACE(change);
    view.AddItems(box, {"A1", "B2"});
    view.SetItemIndex(box, 0);
    // Filling the list and choosing the first item are preparation, so whatever they raised is
    // left out of the count below.
    events.calls.clear();
    QWidget* focus = Focus(box);
    QTest::keyClick(focus, Qt::Key_Down);
    EXPECT_EQ(view.ItemIndex(box), 1);
    EXPECT_EQ(view.Text(box), "B2");
    QTest::keyClick(focus, Qt::Key_Backspace);
    QTest::keyClicks(focus, u"1"_s);
    // The text is now "B1", which is no item's text.
    EXPECT_EQ(view.ItemIndex(box), -1);
    // Leaving the box with the text of an item typed in still selects nothing.
    QTest::keyClick(focus, Qt::Key_Backspace);
    QTest::keyClick(focus, Qt::Key_Backspace);
    QTest::keyClicks(focus, u"A1"_s);
    Focus(Control::btnGerar);
    EXPECT_EQ(view.ItemIndex(box), -1);
    EXPECT_EQ(view.Text(box), "A1");
    // The seven changes are the pick of "B2", the Backspace and the "1", two more Backspaces, then
    // "A" and "1". Moving the focus to the button adds none.
    EXPECT_EQ(std::count(events.calls.begin(), events.calls.end(), change), 7);
  }
}

// The whole list of calls is compared for each of five keys on each of six controls. This also
// shows that Enter on a button raises no click, and that no box keeps Enter or Escape to itself.
TEST_F(MainViewEvents, EnterAndEscapeReachTheWindowFromEveryControl) {
  struct KeyCase {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    Calls expected;
  };
  const Calls enter = {"FormKeyDown(enter)", "FormKeyUp(enter)"};
  // QTest presses and releases the modifier keys themselves around the key.
  const Calls modifiedEnter = {"FormKeyDown(other)", "FormKeyDown(other)", "FormKeyDown(enter)",
                               "FormKeyUp(enter)",   "FormKeyUp(other)",   "FormKeyUp(other)"};
  const KeyCase keys[] = {
      {Qt::Key_Return, Qt::NoModifier, enter},
      {Qt::Key_Enter, Qt::KeypadModifier, enter},
      {Qt::Key_Return, Qt::ShiftModifier | Qt::ControlModifier, modifiedEnter},
      {Qt::Key_Escape, Qt::NoModifier, {"FormKeyDown(escape)", "FormKeyUp(escape)"}},
      {Qt::Key_F2, Qt::NoModifier, {"FormKeyDown(other)", "FormKeyUp(other)"}}};
  const Control controls[] = {Control::cbbDatabase, Control::cbbLogin,     Control::btnGerar,
                              Control::btnImporta,  Control::btnBaseVazia, Control::edtSenha};
  // A widget inside a hidden panel cannot take the focus, so the panel must be visible before the
  // password box gets its turn.
  view.SetVisible(Control::pnlSenha, true);
  for (Control control : controls) {
    for (const KeyCase& key : keys) {
      SCOPED_TRACE(std::to_string(static_cast<int>(control)) + " " + key.expected.front());
      QWidget* focus = Focus(control);
      // Cleared only after the focus has moved, since moving it can raise an event of its own, as
      // leaving the password panel does.
      events.calls.clear();
      QTest::keyClick(focus, key.key, key.modifiers);
      EXPECT_EQ(events.calls, key.expected);
    }
  }
}

TEST_F(MainViewEvents, AutoRepeatedKeysArePreviewedLikeOthers) {
  QWidget* focus = Focus(Control::btnGerar);
  QTest::sendKeyEvent(QTest::Press, focus, Qt::Key_Return, u"\r"_s, Qt::NoModifier);
  // The last argument marks the event as an auto-repeat. No key is released in this case, so two
  // presses and no FormKeyUp are expected.
  QKeyEvent repeated(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s, true);
  QApplication::sendEvent(focus, &repeated);
  EXPECT_EQ(events.calls, (Calls{"FormKeyDown(enter)", "FormKeyDown(enter)"}));
}

TEST_F(MainViewEvents, ButtonsForwardTheirClicks) {
  const std::pair<const char*, const char*> buttons[] = {{"btnGerar", "btnGerarClick"},
                                                         {"btnImporta", "btnImportaClick"},
                                                         {"btnBaseVazia", "btnBaseVaziaClick"}};
  for (const auto& [name, click] : buttons) {
    events.calls.clear();
    QTest::mouseClick(view.Find<QPushButton>(QString::fromLatin1(name)), Qt::LeftButton);
    // Comparing the whole list shows that one click raises that button's event once and nothing
    // else.
    EXPECT_EQ(events.calls, Calls{click});
  }
}

TEST_F(MainViewEvents, ThePopupMenuReplacesTheBoxMenuAndForwardsItsItems) {
  // The hook disables an item while the menu is about to open. The shown menu must already reflect
  // it, so the event has to come before the user can choose.
  events.onEvent = [this](const std::string& call) {
    if (call == "ppmCpaPopup") {
      view.SetEnabled(Control::mnuSetDefaultDatabase, false);
    }
  };
  auto* menu = view.Find<QMenu>(u"ppmCpa"_s);
  const QList<QAction*> items = menu->actions();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0]->text(), u"Set &Default Database");
  EXPECT_EQ(items[1]->text(), u"D&rop Database");
  // Both widgets are tried because the line edit inside the box has a context menu of its own,
  // which must be replaced too.
  QWidget* targets[] = {Box("cbbDatabase"), Box("cbbDatabase")->lineEdit()};
  for (QWidget* target : targets) {
    events.calls.clear();
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5),
                              target->mapToGlobal(QPoint(5, 5)));
    // The event is sent straight to the widget and returns with the menu still open. The steps
    // after it depend on the menu being opened without blocking.
    QApplication::sendEvent(target, &request);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    EXPECT_EQ(QApplication::activePopupWidget(), menu);
    EXPECT_EQ(events.calls, Calls{"ppmCpaPopup"});
    EXPECT_FALSE(items[0]->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                      menu->actionGeometry(items[1]).center());
    EXPECT_EQ(events.calls, (Calls{"ppmCpaPopup", "mnuDropDatabaseClick"}));
    // Choosing an item closes the menu, so the next target starts with none open.
    EXPECT_FALSE(menu->isVisible());
  }
  // The hook must go first: it would disable the item again at the next opening.
  events.onEvent = nullptr;
  events.calls.clear();
  view.SetEnabled(Control::mnuSetDefaultDatabase, true);
  // Opened directly this time, without a context request: ppmCpaPopup belongs to the opening of
  // the menu, however it comes about.
  menu->popup(QPoint(0, 0));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(items[0]).center());
  EXPECT_EQ(events.calls, (Calls{"ppmCpaPopup", "mnuSetDefaultDatabaseClick"}));
}

// An Alt chord is a command: it clicks an enabled button with that accelerator and otherwise
// does nothing; Ctrl+Alt (AltGr on Windows) still types.
TEST_F(MainViewEvents, AltChordsAreCommandsAndNeverTypeIntoABox) {
  events.replaceTyped = [](char32_t c) { return common::UpperCase(c); };
  view.SetVisible(Control::pnlSenha, true);
  const std::pair<Control, const char*> boxes[] = {{Control::cbbDatabase, "cbbDatabaseChange"},
                                                   {Control::cbbLogin, "cbbLoginChange"},
                                                   {Control::edtSenha, "textEdited"}};
  for (const auto& [box, change] : boxes) {
    SCOPED_TRACE(change);
    view.SetText(box, "");
    // With btnGerar disabled, Alt+G has nothing to click, just as Alt+X has no button at all.
    // Neither may leave a letter in the box.
    view.SetEnabled(Control::btnGerar, false);
    QWidget* focus = Focus(box);
    events.calls.clear();
    events.typed.clear();
    QTest::keyClick(focus, Qt::Key_G, Qt::AltModifier);
    QTest::keyClick(focus, Qt::Key_X, Qt::AltModifier);
    QTest::keyClick(focus, Qt::Key_X, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(view.Text(box), "");
    view.SetEnabled(Control::btnGerar, true);
    QTest::keyClick(focus, Qt::Key_G, Qt::AltModifier);
    // A button clicks a moment after its accelerator, as after a mouse press.
    EXPECT_TRUE(QTest::qWaitFor([this] {
      return std::count(events.calls.begin(), events.calls.end(), "btnGerarClick") == 1;
    }));
    EXPECT_EQ(view.Text(box), "");
    // Counted before the "@" is typed below, which does change the box.
    EXPECT_EQ(std::count(events.calls.begin(), events.calls.end(), change), 0);
    EXPECT_TRUE(events.typed.empty());
    QTest::sendKeyEvent(QTest::Click, focus, Qt::Key_At, u"@"_s,
                        Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(view.Text(box), "@");
  }
}

// Only the exact chord counts. F10 alone, F10 with Ctrl added and Shift+F9 each differ from it in
// one respect and must open nothing.
TEST_F(MainViewEvents, ShiftF10OpensThePopupMenuOfTheDatabaseBoxAtTheBox) {
  auto* menu = view.Find<QMenu>(u"ppmCpa"_s);
  QComboBox* box = Box("cbbDatabase");
  QWidget* focus = Focus(Control::cbbDatabase);
  const std::pair<Qt::Key, Qt::KeyboardModifiers> others[] = {
      {Qt::Key_F10, Qt::NoModifier},
      {Qt::Key_F10, Qt::ShiftModifier | Qt::ControlModifier},
      {Qt::Key_F9, Qt::ShiftModifier}};
  for (const auto& [key, modifiers] : others) {
    QTest::keyClick(focus, key, modifiers);
    EXPECT_FALSE(menu->isVisible()) << key << " " << modifiers;
  }
  EXPECT_EQ(std::count(events.calls.begin(), events.calls.end(), "ppmCpaPopup"), 0);

  QTest::keyClick(focus, Qt::Key_F10, Qt::ShiftModifier);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  EXPECT_EQ(QApplication::activePopupWidget(), menu);
  EXPECT_EQ(std::count(events.calls.begin(), events.calls.end(), "ppmCpaPopup"), 1);
  // The box's rectangle is converted to screen coordinates, since a menu's position is given in
  // them.
  EXPECT_TRUE(QRect(box->mapToGlobal(QPoint(0, 0)), box->size()).contains(menu->pos()));
  menu->close();
}

TEST_F(MainViewEvents, LeavingThePasswordPanelForAnotherControlIsReported) {
  view.SetVisible(Control::pnlSenha, true);
  Focus(Control::edtSenha);
  Focus(Control::cbbLogin);
  Focus(Control::btnGerar);
  // One exit only: going from cbbLogin to btnGerar starts outside the panel and reports nothing.
  EXPECT_EQ(events.calls, Calls{"pnlSenhaExit"});

  events.calls.clear();
  Focus(Control::edtSenha);
  // A line edit without a parent is a window of its own. Losing the focus to another window does
  // not count as leaving the panel.
  QLineEdit otherWindow;
  otherWindow.show();
  otherWindow.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&otherWindow));
  otherWindow.setFocus();
  // Confirms that the focus really moved, since otherwise the empty list of calls would prove
  // nothing.
  EXPECT_TRUE(otherWindow.hasFocus());
  EXPECT_EQ(events.calls, Calls{});
}

TEST_F(MainViewEvents, AnEscapedErrorIsShownInAnErrorBoxWithTheTitle) {
  platform::qt::SetApplicationTitle(QStringLiteral("Utilitário de banco de dados - MSDE"));
  events.onEvent = [](const std::string&) { throw std::runtime_error("Falha no servidor"); };
  QString shownTitle;
  QString shownText;
  // The error box blocks inside the mouse click below, so reading and closing it must be queued
  // beforehand. The texts are copied out because the box is closed by the time they are compared.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    shownTitle = box->windowTitle();
    shownText = box->text();
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    box->accept();
  });
  QTest::mouseClick(view.Find<QPushButton>(u"btnGerar"_s), Qt::LeftButton);
  EXPECT_EQ(shownTitle, QStringLiteral("Utilitário de banco de dados - MSDE"));
  // The thrown text has no full stop; the box shows it with one added.
  EXPECT_EQ(shownText, u"Falha no servidor.");
  // An error that escapes a handler must leave the window open.
  EXPECT_TRUE(view.IsShowing());
}

}  // namespace
