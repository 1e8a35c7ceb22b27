// SPDX-License-Identifier: MIT
#include "platform/qt/qt_main_view.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringListModel>
#include <stdexcept>

#include "platform/qt/alt_chord_filter.h"
#include "platform/qt/context_menu_key_filter.h"
#include "platform/qt/database_name_order.h"
#include "platform/qt/event_guard.h"
#include "platform/qt/key_preview_filter.h"
#include "platform/qt/qt_compat.h"
#include "platform/qt/screen_centre.h"
#include "platform/qt/typed_character_filter.h"
#include "platform/qt/window_icon.h"

namespace platform::qt {

using platform::Control;
using platform::MainViewEvents;

// Presents the Qt Widgets window to the program as a set of named controls and reports what the
// user does in it. Calls coming in name a Control, which WidgetOf, ActionOf or ComboOf turns into
// the widget, menu action or combo state behind it. Going out, signals and key filters end in
// Forward or ForwardTypedCharacter, which reach the subscriber only while one is set. The box
// pointers of both ComboState members must be filled before ConnectEvents, which dereferences
// them. The editedSincePick flag links the two directions: user signals set or clear it, and
// ItemIndex reads it.
QtMainView::QtMainView() : widgets_(BuildMainWindow()), window_(widgets_.frmUtilBD) {
  databaseNames_ = new QStringListModel(widgets_.cbbDatabase);
  widgets_.cbbDatabase->setModel(databaseNames_);
  database_.box = widgets_.cbbDatabase;
  login_.box = widgets_.cbbLogin;
  SetProgramIconOncePainted(*window_);
  ConnectEvents();
  InstallKeyFilters();
}

QtMainView::~QtMainView() = default;

void QtMainView::Subscribe(MainViewEvents* events) {
  events_ = events;
}

// findChild searches only below the window, so the window's own name has to be compared first.
QObject* QtMainView::FindComponent(const QString& name) const {
  if (window_->objectName() == name) {
    return window_.get();
  }
  return window_->findChild<QObject*>(name);
}

// ---- events

void QtMainView::ConnectEvents() {
  // The window is the context object of the connection, so the connection ends when the window is
  // destroyed.
  const auto click = [this](QPushButton* button, void (MainViewEvents::*handler)()) {
    QObject::connect(button, &QPushButton::clicked, window_.get(),
                     [this, handler] { Forward(handler); });
  };
  click(widgets_.btnGerar, &MainViewEvents::btnGerarClick);
  click(widgets_.btnImporta, &MainViewEvents::btnImportaClick);
  click(widgets_.btnBaseVazia, &MainViewEvents::btnBaseVaziaClick);
  ConnectComboEdits(database_, &MainViewEvents::cbbDatabaseChange);
  ConnectComboEdits(login_, &MainViewEvents::cbbLoginChange);
  ConnectPopupMenu();
  ConnectPasswordPanelExit();
}

// Only the user's edits and picks: programmatic changes emit neither textEdited nor activated.
void QtMainView::ConnectComboEdits(ComboState& combo, void (MainViewEvents::*change)()) {
  QObject::connect(combo.box->lineEdit(), &QLineEdit::textEdited, window_.get(),
                   [this, &combo, change] {
                     combo.editedSincePick = true;
                     Forward(change);
                   });
  QObject::connect(combo.box, qOverload<int>(&QComboBox::activated), window_.get(),
                   [this, &combo, change] {
                     combo.editedSincePick = false;
                     Forward(change);
                   });
}

void QtMainView::ConnectPopupMenu() {
  QComboBox* box = widgets_.cbbDatabase;
  // The box and its inner line edit are separate widgets with their own signals, so both are
  // connected to the same menu.
  QObject::connect(box, &QWidget::customContextMenuRequested, window_.get(),
                   [this, box](QPoint position) { ShowPopupMenu(*box, position); });
  QLineEdit* edit = box->lineEdit();
  QObject::connect(edit, &QWidget::customContextMenuRequested, window_.get(),
                   [this, edit](QPoint position) { ShowPopupMenu(*edit, position); });
  // aboutToShow is emitted before the menu appears, so the subscriber can still enable, disable or
  // hide its items for this opening.
  QObject::connect(widgets_.ppmCpa, &QMenu::aboutToShow, window_.get(),
                   [this] { Forward(&MainViewEvents::ppmCpaPopup); });
  QObject::connect(widgets_.mnuSetDefaultDatabase, &QAction::triggered, window_.get(),
                   [this] { Forward(&MainViewEvents::mnuSetDefaultDatabaseClick); });
  QObject::connect(widgets_.mnuDropDatabase, &QAction::triggered, window_.get(),
                   [this] { Forward(&MainViewEvents::mnuDropDatabaseClick); });
}

void QtMainView::ShowPopupMenu(const QWidget& source, QPoint position) {
  // The position arrives in the coordinates of the widget that was clicked, hence the mapping from
  // that same widget. popup returns at once, without waiting for a choice.
  widgets_.ppmCpa->popup(source.mapToGlobal(position));
}

// The focus leaves the panel when it moves from inside it to another control of this window;
// moving to another window (a message box), or hiding the panel, is not leaving it.
void QtMainView::ConnectPasswordPanelExit() {
  // focusChanged reports focus moves of the whole application, so the handler has to pick out the
  // ones that concern this panel.
  QObject::connect(
      qApp, &QApplication::focusChanged, window_.get(), [this](QWidget* from, QWidget* to) {
        const QFrame* panel = widgets_.pnlSenha;
        // Either pointer is null when no widget of the application had the focus or none receives
        // it, so both are tested before use.
        if (from != nullptr && to != nullptr && !panel->isHidden() && panel->isAncestorOf(from) &&
            !panel->isAncestorOf(to) && to->window() == window_.get()) {
          Forward(&MainViewEvents::pnlSenhaExit);
        }
      });
}

void QtMainView::InstallKeyFilters() {
  // Qt runs the event filters of one object in reverse order of installation, so the order of
  // these statements is part of the behaviour.
  new TypedCharacterFilter(*widgets_.cbbDatabase,
                           [this](char32_t character) { return ForwardTypedCharacter(character); });
  // After the character filter, so it runs before it: a chord never reaches the replacement.
  new AltChordFilter(*widgets_.cbbDatabase);
  new AltChordFilter(*widgets_.cbbLogin);
  new AltChordFilter(*widgets_.edtSenha);
  new ContextMenuKeyFilter(*window_);
  // Installed last, so it runs first: the window sees a key before the box replaces it.
  new KeyPreviewFilter(*window_, [this](QEvent::Type type, platform::Key key) {
    // Any type other than KeyPress is reported as a key release.
    Forward(type == QEvent::KeyPress ? &MainViewEvents::FormKeyDown : &MainViewEvents::FormKeyUp,
            key);
  });
}

// The subscriber is looked up when the event arrives, not when it is connected, so Subscribe may
// be called at any time after construction. Without one the event is dropped.
void QtMainView::Forward(void (MainViewEvents::*handler)()) {
  if (events_ != nullptr) {
    RunGuarded(window_.get(), [this, handler] { (events_->*handler)(); });
  }
}

void QtMainView::Forward(void (MainViewEvents::*handler)(platform::Key), platform::Key key) {
  if (events_ != nullptr) {
    RunGuarded(window_.get(), [this, handler, key] { (events_->*handler)(key); });
  }
}

// The result starts as the typed character, so with no subscriber the key passes unchanged. It is
// replaced only once the handler has returned a value.
char32_t QtMainView::ForwardTypedCharacter(char32_t character) {
  char32_t replacement = character;
  if (events_ != nullptr) {
    RunGuarded(window_.get(),
               [this, &replacement] { replacement = events_->cbbDatabaseKeyPress(replacement); });
  }
  return replacement;
}

// ---- controls

QWidget* QtMainView::WidgetOf(Control control) const {
  // Menu items are actions, not widgets, and give nullptr. There is no default label, so a
  // compiler can warn when a new Control is not handled here.
  switch (control) {
    case Control::cbbDatabase:
      return widgets_.cbbDatabase;
    case Control::cbbLogin:
      return widgets_.cbbLogin;
    case Control::gpbParametros:
      return widgets_.gpbParametros;
    case Control::btnGerar:
      return widgets_.btnGerar;
    case Control::btnImporta:
      return widgets_.btnImporta;
    case Control::btnBaseVazia:
      return widgets_.btnBaseVazia;
    case Control::pnlSenha:
      return widgets_.pnlSenha;
    case Control::edtSenha:
      return widgets_.edtSenha;
    case Control::mnuSetDefaultDatabase:
    case Control::mnuDropDatabase:
      return nullptr;
  }
  return nullptr;
}

// nullptr means that the control is not a menu item; the enabled and visible accessors then fall
// back to WidgetOf.
QAction* QtMainView::ActionOf(Control control) const {
  switch (control) {
    case Control::mnuSetDefaultDatabase:
      return widgets_.mnuSetDefaultDatabase;
    case Control::mnuDropDatabase:
      return widgets_.mnuDropDatabase;
    default:
      return nullptr;
  }
}

QtMainView::ComboState& QtMainView::ComboOf(Control control) {
  // Casting the const away is valid because this overload is only called on a non-const view,
  // whose members are not const either.
  return const_cast<ComboState&>(std::as_const(*this).ComboOf(control));
}

// Only the two combo boxes have a state here. Text, SetText and the list methods therefore throw
// std::invalid_argument for a button, a panel or a menu item.
const QtMainView::ComboState& QtMainView::ComboOf(Control control) const {
  switch (control) {
    case Control::cbbDatabase:
      return database_;
    case Control::cbbLogin:
      return login_;
    default:
      throw std::invalid_argument("control holds no list");
  }
}

std::string QtMainView::Text(Control control) const {
  // The password field is a plain line edit without a ComboState, so it is handled before ComboOf
  // would throw.
  if (control == Control::edtSenha) {
    return widgets_.edtSenha->text().toStdString();
  }
  return ComboOf(control).box->currentText().toStdString();
}

void QtMainView::SetText(Control control, const std::string& text) {
  if (control == Control::edtSenha) {
    widgets_.edtSenha->setText(QString::fromStdString(text));
    return;
  }
  // Changes the shown text only: the current index and editedSincePick stay as they were.
  ComboOf(control).box->setEditText(QString::fromStdString(text));
}

void QtMainView::AddItems(Control control, const std::vector<std::string>& items) {
  QStringList names;
  names.reserve(static_cast<compat::ContainerSize>(items.size()));
  for (const std::string& item : items) {
    names.append(QString::fromStdString(item));
  }
  if (control == Control::cbbDatabase) {
    FillDatabaseNames(std::move(names));
    return;
  }
  QComboBox* box = ComboOf(control).box;
  const QString text = box->currentText();
  const QSignalBlocker blocker(box);
  box->addItems(names);
  box->setEditText(text);
}

// The whole list is sorted once and the model filled in one step: inserting names one by one
// into a sorted list is far too slow for large servers.
void QtMainView::FillDatabaseNames(QStringList names) {
  QComboBox* box = database_.box;
  // The selection is remembered by name, because sorting can move it. With A and C listed and C
  // selected at index 1, adding B gives A, B, C, and C is found again at index 2. If a name occurs
  // twice, the first one is selected.
  const int selected = ItemIndex(Control::cbbDatabase);
  const QString selectedName = selected >= 0 ? box->itemText(selected) : QString();
  const QString text = box->currentText();
  names = databaseNames_->stringList() + names;
  SortDatabaseNames(names);
  const QSignalBlocker blocker(box);
  // Replacing the list resets the model and with it the box's selection. The index is restored
  // first and the text last, since setting the index rewrites the edit field.
  databaseNames_->setStringList(names);
  box->setCurrentIndex(selected >= 0 ? static_cast<int>(names.indexOf(selectedName)) : -1);
  box->setEditText(text);
}

void QtMainView::ClearItems(Control control) {
  ComboState& combo = ComboOf(control);
  const QSignalBlocker blocker(combo.box);
  combo.box->clear();
  combo.box->clearEditText();
  // Typed text is gone too, so the flag starts afresh; ItemIndex is -1 because the box is empty.
  combo.editedSincePick = false;
}

void QtMainView::DeleteItem(Control control, int index) {
  QComboBox* box = ComboOf(control).box;
  const QSignalBlocker blocker(box);
  // Qt ignores an index outside the list. The edited flag is left alone, so typed text still
  // counts as no selection.
  box->removeItem(index);
}

int QtMainView::ItemCount(Control control) const {
  return ComboOf(control).box->count();
}

std::string QtMainView::Item(Control control, int index) const {
  // An index outside the list gives an empty string.
  return ComboOf(control).box->itemText(index).toStdString();
}

int QtMainView::ItemIndex(Control control) const {
  const ComboState& combo = ComboOf(control);
  // Qt keeps the index of the last pick while the user types: with item 2 picked and then edited,
  // currentIndex() is still 2 but this returns -1.
  return combo.editedSincePick ? -1 : combo.box->currentIndex();
}

void QtMainView::SetItemIndex(Control control, int index) {
  ComboState& combo = ComboOf(control);
  const QSignalBlocker blocker(combo.box);
  // An index out of range, such as 3 in a box of three items, means no selection and leaves the
  // edit field empty.
  const bool inRange = index >= 0 && index < combo.box->count();
  combo.box->setCurrentIndex(inRange ? index : -1);
  if (!inRange) {
    combo.box->clearEditText();
  }
  // An index set by the program counts like a pick by the user, so earlier typing no longer hides
  // it from ItemIndex.
  combo.editedSincePick = false;
}

// The control's own state, as the window's rules see it: a control inside a disabled or
// hidden group keeps its own setting.
bool QtMainView::IsEnabled(Control control) const {
  if (const QAction* action = ActionOf(control)) {
    return action->isEnabled();
  }
  const QWidget* widget = WidgetOf(control);
  // The widget cannot be null here, since WidgetOf gives nullptr only for the menu items handled
  // above.
  return widget->isEnabledTo(widget->parentWidget());
}

void QtMainView::SetEnabled(Control control, bool enabled) {
  if (QAction* action = ActionOf(control)) {
    action->setEnabled(enabled);
    return;
  }
  WidgetOf(control)->setEnabled(enabled);
}

bool QtMainView::IsVisible(Control control) const {
  if (const QAction* action = ActionOf(control)) {
    return action->isVisible();
  }
  // isHidden() reads the control's own setting, whereas isVisible() would be false for as long as
  // the window itself is not shown.
  return !WidgetOf(control)->isHidden();
}

void QtMainView::SetVisible(Control control, bool visible) {
  if (QAction* action = ActionOf(control)) {
    action->setVisible(visible);
    return;
  }
  WidgetOf(control)->setVisible(visible);
}

void QtMainView::SetFocus(Control control) {
  // Menu items have no widget and cannot take the focus, so the call does nothing for them.
  if (QWidget* widget = WidgetOf(control)) {
    widget->setFocus(Qt::OtherFocusReason);
  }
}

bool QtMainView::HasFocus(Control control) const {
  const QWidget* widget = WidgetOf(control);
  return widget != nullptr && widget->hasFocus();
}

void QtMainView::SelectAllText(Control control) {
  if (control == Control::edtSenha) {
    widgets_.edtSenha->selectAll();
    return;
  }
  ComboOf(control).box->lineEdit()->selectAll();
}

bool QtMainView::IsShowing() const {
  return window_->isVisible();
}

void QtMainView::Show() {
  // Placed before it is shown, so the window does not first appear elsewhere and then jump. Each
  // call to Show centres it again.
  CentreOnScreen(*window_);
  window_->show();
  window_->activateWindow();
}

}  // namespace platform::qt
