// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLocale>
#include <QTest>

#include "platform/qt/qt_compat.h"
#include "platform/qt/qt_main_view.h"
#include "recording_events.h"

namespace {

using namespace Qt::StringLiterals;

using platform::Control;
using platform::qt::QtMainView;
using Names = std::vector<std::string>;

// Checks the state the main view keeps for its controls: list items, selection, text, and the
// enabled and visible flags. The tests work mostly through Control values and fall back on Find
// where the underlying widget or action must be compared. ItemsOf copies a list out in index order
// so that it can be compared whole. The fixture gives each test a fresh view and recorder; the
// recorder sees events only after Subscribe.
Names ItemsOf(const QtMainView& view, Control control) {
  Names items;
  for (int index = 0; index < view.ItemCount(control); ++index) {
    items.push_back(view.Item(control, index));
  }
  return items;
}

// The user's locale decides the order; these tests run in Brazilian Portuguese.
class MainViewState : public ::testing::Test {
 protected:
  // The members are built before this body runs, so the view is constructed under the earlier
  // default locale. The default is process-wide, hence the reset in the destructor.
  MainViewState() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
  ~MainViewState() override { QLocale::setDefault(QLocale::system()); }

  QtMainView view;
  RecordingEvents events;
};

TEST_F(MainViewState, DatabaseNamesStaySortedByLocaleIgnoringCase) {
  view.AddItems(Control::cbbDatabase, {"vendas", "Zeta", "Ação", "ESTOQUE", "abc", "Ábaco"});
  EXPECT_EQ(ItemsOf(view, Control::cbbDatabase),
            (Names{"Ábaco", "abc", "Ação", "ESTOQUE", "vendas", "Zeta"}));
  // "abc" and "ABC" differ only in case, so the newcomer goes behind the name already there.
  view.AddItems(Control::cbbDatabase, {"BETA", "ABC"});
  EXPECT_EQ(ItemsOf(view, Control::cbbDatabase),
            (Names{"Ábaco", "abc", "ABC", "Ação", "BETA", "ESTOQUE", "vendas", "Zeta"}));
}

TEST_F(MainViewState, AddingNamesKeepsTheSelectedItemAndTheText) {
  view.AddItems(Control::cbbDatabase, {"MEDIO", "ZZ"});
  view.SetItemIndex(Control::cbbDatabase, 0);
  view.AddItems(Control::cbbDatabase, {"AA"});
  // "AA" sorts in front of "MEDIO" and pushes it from 0 to 1; the index must follow the item, not
  // the position.
  EXPECT_EQ(view.ItemIndex(Control::cbbDatabase), 1);
  EXPECT_EQ(view.Text(Control::cbbDatabase), "MEDIO");
}

TEST_F(MainViewState, LoginItemsKeepTheirOrder) {
  // Sorting would put "SA" first, so this order shows that the login box is not sorted.
  view.AddItems(Control::cbbLogin, {"Windows NT", "SA"});
  EXPECT_EQ(ItemsOf(view, Control::cbbLogin), (Names{"Windows NT", "SA"}));
}

TEST_F(MainViewState, SelectingDeletingAndClearingItems) {
  for (Control box : {Control::cbbDatabase, Control::cbbLogin}) {
    SCOPED_TRACE(static_cast<int>(box));
    view.AddItems(box, {"A1", "B2", "C3"});
    view.SetItemIndex(box, 1);
    EXPECT_EQ(view.ItemIndex(box), 1);
    EXPECT_EQ(view.Text(box), "B2");
    // Index 3 is one past the last of three items: it clears the selection and the text instead of
    // being ignored.
    view.SetItemIndex(box, 3);
    EXPECT_EQ(view.ItemIndex(box), -1);
    EXPECT_EQ(view.Text(box), "");
    view.DeleteItem(box, 0);
    EXPECT_EQ(ItemsOf(view, box), (Names{"B2", "C3"}));
    // This text matches no item, so ClearItems must empty the edit field as well as the list.
    view.SetText(box, "typed");
    view.ClearItems(box);
    EXPECT_EQ(view.ItemCount(box), 0);
    EXPECT_EQ(view.Text(box), "");
    view.SetItemIndex(box, 0);
    EXPECT_EQ(view.ItemIndex(box), -1);
    EXPECT_EQ(view.Text(box), "");
  }
}

TEST_F(MainViewState, TextsOfTheEditableControls) {
  for (Control control : {Control::cbbDatabase, Control::cbbLogin, Control::edtSenha}) {
    SCOPED_TRACE(static_cast<int>(control));
    view.SetText(control, "Ação 1");
    EXPECT_EQ(view.Text(control), "Ação 1");
  }
}

TEST_F(MainViewState, ProgrammaticChangesRaiseNoEvent) {
  view.Subscribe(&events);
  view.Show();
  // Focus moves for real only in an active window, so without this wait the focus steps below
  // would prove little.
  ASSERT_TRUE(QTest::qWaitForWindowActive(view.Window()));
  for (Control box : {Control::cbbDatabase, Control::cbbLogin}) {
    view.AddItems(box, {"X", "Y"});
    view.SetItemIndex(box, 1);
    view.SetText(box, "Z");
    view.DeleteItem(box, 0);
    view.ClearItems(box);
  }
  view.SetText(Control::edtSenha, "secret");
  view.SetVisible(Control::pnlSenha, true);
  view.SetFocus(Control::edtSenha);
  view.SetVisible(Control::pnlSenha, false);
  view.SetEnabled(Control::btnGerar, false);
  EXPECT_EQ(events.calls, Names{});
}

TEST_F(MainViewState, EnabledAndVisibleAreEachControlsOwnState) {
  const Control controls[] = {
      Control::cbbDatabase,    Control::cbbLogin,   Control::gpbParametros,
      Control::btnGerar,       Control::btnImporta, Control::btnBaseVazia,
      Control::pnlSenha,       Control::edtSenha,   Control::mnuSetDefaultDatabase,
      Control::mnuDropDatabase};
  for (Control control : controls) {
    SCOPED_TRACE(static_cast<int>(control));
    view.SetEnabled(control, false);
    EXPECT_FALSE(view.IsEnabled(control));
    view.SetEnabled(control, true);
    EXPECT_TRUE(view.IsEnabled(control));
    view.SetVisible(control, false);
    // The window is never shown here, so QWidget::isVisible() would be false throughout; IsVisible
    // has to report the control's own flag.
    EXPECT_FALSE(view.IsVisible(control));
    view.SetVisible(control, true);
    EXPECT_TRUE(view.IsVisible(control));
  }
  // Disabling the group makes Qt disable the cbbLogin widget inside it, yet IsEnabled still
  // reports the flag set on cbbLogin itself.
  view.SetEnabled(Control::gpbParametros, false);
  EXPECT_TRUE(view.IsEnabled(Control::cbbLogin));
  EXPECT_FALSE(view.Find<QWidget>(u"cbbLogin"_s)->isEnabled());
  view.SetEnabled(Control::mnuSetDefaultDatabase, false);
  EXPECT_FALSE(view.Find<QAction>(u"mnuSetDefaultDatabase"_s)->isEnabled());
  EXPECT_TRUE(view.Find<QAction>(u"mnuDropDatabase"_s)->isEnabled());
}

}  // namespace
