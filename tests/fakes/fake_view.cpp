// SPDX-License-Identifier: MIT
#include "fake_view.h"

#include <algorithm>

#include "common/text.h"

namespace fakes {

using platform::Control;

// Keeps the state of each control in a map, where program calls and simulated user input meet.
// Readers go through Get, which falls back to one shared default state and adds no entry, while
// writers index the map and so create the entry on first use. Type, TypeKey and Pick play the
// user. Text and item index are stored separately, so each writer decides whether the other one
// follows.
const FakeView::State& FakeView::Get(Control control) const {
  static const State kDefault;
  auto it = controls_.find(control);
  return it == controls_.end() ? kDefault : it->second;
}

std::string FakeView::Text(Control control) const {
  return Get(control).text;
}
void FakeView::SetText(Control control, const std::string& text) {
  controls_[control].text = text;
  // The item index stays as it was, unlike in Type, which drops it.
  controls_[control].textSelected = false;
}

void FakeView::AddItems(Control control, const std::vector<std::string>& items) {
  ++addItemsCalls;
  auto& list = controls_[control].items;
  list.insert(list.end(), items.begin(), items.end());
  // The whole list is sorted again, ignoring case: "b" and "A" followed by "a" end as "A", "a",
  // "b", the stable sort keeping equal names in the order they were added.
  if (control == Control::cbbDatabase) {
    std::stable_sort(list.begin(), list.end(), [](const std::string& a, const std::string& b) {
      return common::UpperCase(a) < common::UpperCase(b);
    });
  }
}

void FakeView::ClearItems(Control control) {
  controls_[control].items.clear();
  // The text goes along with the items, whereas DeleteItem leaves it in place.
  controls_[control].text.clear();
  controls_[control].itemIndex = -1;
  controls_[control].textSelected = false;
}

void FakeView::DeleteItem(Control control, int index) {
  auto& state = controls_[control];
  // The index must lie within the list, as it is not checked here.
  state.items.erase(state.items.begin() + index);
  state.itemIndex = -1;
}

int FakeView::ItemCount(Control control) const {
  return static_cast<int>(Get(control).items.size());
}

std::string FakeView::Item(Control control, int index) const {
  // An index outside the list throws; a negative one does too, since the cast makes it a huge
  // number.
  return Get(control).items.at(static_cast<std::size_t>(index));
}

int FakeView::ItemIndex(Control control) const {
  return Get(control).itemIndex;
}

void FakeView::SetItemIndex(Control control, int index) {
  auto& state = controls_[control];
  state.textSelected = false;
  // An index outside the list, such as -1, drops the selection but keeps the text.
  if (index >= 0 && index < static_cast<int>(state.items.size())) {
    state.itemIndex = index;
    state.text = state.items[static_cast<std::size_t>(index)];
  } else {
    state.itemIndex = -1;
  }
}

bool FakeView::IsEnabled(Control control) const {
  return Get(control).enabled;
}
void FakeView::SetEnabled(Control control, bool enabled) {
  controls_[control].enabled = enabled;
}
bool FakeView::IsVisible(Control control) const {
  return Get(control).visible;
}
void FakeView::SetVisible(Control control, bool visible) {
  controls_[control].visible = visible;
}
void FakeView::SetFocus(Control control) {
  // One field holds the focus for the whole view, so focusing a control takes it from the previous
  // one.
  focus = control;
}
bool FakeView::HasFocus(Control control) const {
  return focus == control;
}
void FakeView::SelectAllText(Control control) {
  controls_[control].textSelected = true;
}

void FakeView::Type(Control control, const std::string& text) {
  controls_[control].text = text;
  controls_[control].itemIndex = -1;
  controls_[control].textSelected = false;
}

void FakeView::TypeKey(Control control, const std::string& character) {
  State& state = controls_[control];
  // With "abc" selected, typing "x" leaves "x"; unselected, it leaves "abcx".
  state.text = state.textSelected ? character : state.text + character;
  state.itemIndex = -1;
  state.textSelected = false;
}

void FakeView::Pick(Control control, int index) {
  SetItemIndex(control, index);
}

}  // namespace fakes
