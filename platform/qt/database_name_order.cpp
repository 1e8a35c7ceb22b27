// SPDX-License-Identifier: MIT
#include "platform/qt/database_name_order.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <algorithm>
#include <future>
#include <iterator>
#include <numeric>
#include <vector>

#include "platform/qt/qt_compat.h"
#include "platform/qt/usable_cores.h"

namespace platform::qt {

namespace {

// Below this many names a part, starting a thread costs more than it saves.
constexpr compat::ContainerSize kLeastNamesPerPart = 2048;

using SortKeys = std::vector<QCollatorSortKey>;

// The box's order: the user's locale, letter case ignored.
QCollator ListCollator() {
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  return collator;
}

// Each part gets a collator of its own: one is never used by two threads at once.
SortKeys KeysOfPart(const QStringList& names, compat::ContainerSize begin,
                    compat::ContainerSize end) {
  const QCollator collator = ListCollator();
  SortKeys keys;
  keys.reserve(static_cast<std::size_t>(end - begin));
  for (compat::ContainerSize index = begin; index < end; ++index) {
    keys.push_back(collator.sortKey(names[index]));
  }
  return keys;
}

// One key per name, computed once: comparing keys is far cheaper than comparing texts. In the
// locales with a full collation the keys cost several times the sort itself, so a long list
// has them computed in parts on several threads.
SortKeys KeysOf(const QStringList& names) {
  const auto threads = static_cast<compat::ContainerSize>(UsableCores());
  const compat::ContainerSize parts =
      std::clamp(names.size() / kLeastNamesPerPart, compat::ContainerSize{1}, threads);
  const compat::ContainerSize partSize = (names.size() + parts - 1) / parts;
  std::vector<std::future<SortKeys>> others;
  for (compat::ContainerSize part = 1; part < parts; ++part) {
    others.push_back(std::async(std::launch::async, KeysOfPart, std::cref(names), part * partSize,
                                std::min(names.size(), (part + 1) * partSize)));
  }
  SortKeys keys = KeysOfPart(names, 0, std::min(names.size(), partSize));
  keys.reserve(static_cast<std::size_t>(names.size()));
  for (auto& other : others) {
    SortKeys part = other.get();
    std::move(part.begin(), part.end(), std::back_inserter(keys));
  }
  return keys;
}

// A server lists its names already ordered; when its order is the box's, one comparison of each
// name with the one before it is all the list costs.
bool InListOrder(const QStringList& names) {
  const QCollator collator = ListCollator();
  for (compat::ContainerSize index = 1; index < names.size(); ++index) {
    if (collator.compare(names[index - 1], names[index]) > 0) return false;
  }
  return true;
}

}  // namespace

void SortDatabaseNames(QStringList& names) {
  if (InListOrder(names)) return;
  const SortKeys keys = KeysOf(names);
  std::vector<std::size_t> order(keys.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&keys](std::size_t left, std::size_t right) {
    return keys[left].compare(keys[right]) < 0;
  });
  QStringList sorted;
  sorted.reserve(names.size());
  for (std::size_t index : order) {
    sorted.append(std::move(names[static_cast<compat::ContainerSize>(index)]));
  }
  names = std::move(sorted);
}

}  // namespace platform::qt
