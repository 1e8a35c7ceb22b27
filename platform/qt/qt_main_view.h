// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/main_window_widgets.h"
#include "platform/ui.h"

class QAction;
class QComboBox;
class QStringListModel;

namespace platform::qt {

// The main window on Qt Widgets: it lays out the controls, reads and sets their state, and
// hands every widget event to the subscriber. It holds no rule of the window.
class QtMainView final : public platform::MainView {
 public:
  QtMainView();
  ~QtMainView() override;
  QtMainView(const QtMainView&) = delete;
  QtMainView& operator=(const QtMainView&) = delete;

  // Events go nowhere until a subscriber is set; nullptr stops them again.
  void Subscribe(platform::MainViewEvents* events);

  QWidget* Window() const { return widgets_.frmUtilBD; }

  // The window, a control or a menu item by its component name; nullptr when none has it.
  QObject* FindComponent(const QString& name) const;
  template <typename T>
  T* Find(const QString& name) const {
    return qobject_cast<T*>(FindComponent(name));
  }

  std::string Text(platform::Control control) const override;
  void SetText(platform::Control control, const std::string& text) override;
  void AddItems(platform::Control control, const std::vector<std::string>& items) override;
  void ClearItems(platform::Control control) override;
  void DeleteItem(platform::Control control, int index) override;
  int ItemCount(platform::Control control) const override;
  std::string Item(platform::Control control, int index) const override;
  int ItemIndex(platform::Control control) const override;
  void SetItemIndex(platform::Control control, int index) override;
  bool IsEnabled(platform::Control control) const override;
  void SetEnabled(platform::Control control, bool enabled) override;
  bool IsVisible(platform::Control control) const override;
  void SetVisible(platform::Control control, bool visible) override;
  void SetFocus(platform::Control control) override;
  bool HasFocus(platform::Control control) const override;
  void SelectAllText(platform::Control control) override;
  bool IsShowing() const override;
  void Show() override;

 private:
  // An editable box: once the user types into it, no item counts as selected until one is
  // picked or set again.
  struct ComboState {
    QComboBox* box = nullptr;
    bool editedSincePick = false;
  };

  void ConnectEvents();
  void ConnectComboEdits(ComboState& combo, void (platform::MainViewEvents::*change)());
  void ConnectPopupMenu();
  void ConnectPasswordPanelExit();
  void InstallKeyFilters();
  void Forward(void (platform::MainViewEvents::*handler)());
  void Forward(void (platform::MainViewEvents::*handler)(platform::Key), platform::Key key);
  char32_t ForwardTypedCharacter(char32_t character);
  void ShowPopupMenu(const QWidget& source, QPoint position);
  void FillDatabaseNames(QStringList names);

  QWidget* WidgetOf(platform::Control control) const;
  QAction* ActionOf(platform::Control control) const;
  ComboState& ComboOf(platform::Control control);
  const ComboState& ComboOf(platform::Control control) const;

  MainWindowWidgets widgets_;
  std::unique_ptr<QWidget> window_;
  QStringListModel* databaseNames_ = nullptr;
  ComboState database_;
  ComboState login_;
  platform::MainViewEvents* events_ = nullptr;
};

}  // namespace platform::qt
