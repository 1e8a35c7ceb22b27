// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/ui.h"

namespace fakes {

// A main window held in memory. The database list sorts itself ignoring ASCII case, as a
// stand-in for the real list's locale-aware comparison.
class FakeView final : public platform::MainView {
 public:
  struct State {
    std::string text;
    std::vector<std::string> items;
    int itemIndex = -1;
    bool enabled = true;
    bool visible = true;
    bool textSelected = false;
  };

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
  bool IsShowing() const override { return showing; }
  void Show() override { showing = true; }

  // What a user does: typing replaces the text and leaves no item selected.
  void Type(platform::Control control, const std::string& text);
  void Pick(platform::Control control, int index);
  // A key typed into the box: it replaces a selected text, else it is added at the end.
  void TypeKey(platform::Control control, const std::string& character);

  State& operator[](platform::Control control) { return controls_[control]; }

  bool showing = false;
  platform::Control focus = platform::Control::cbbDatabase;
  int addItemsCalls = 0;

 private:
  const State& Get(platform::Control control) const;
  std::map<platform::Control, State> controls_;
};

}  // namespace fakes
