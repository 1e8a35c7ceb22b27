#include "platform/qt/database_name_order.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <algorithm>
#include <numeric>
#include <vector>

namespace platform::qt {

void SortDatabaseNames(QStringList& names) {
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  // One key per name, computed once: comparing keys is far cheaper than comparing texts.
  std::vector<QCollatorSortKey> keys;
  keys.reserve(static_cast<std::size_t>(names.size()));
  for (const QString& name : names) {
    keys.push_back(collator.sortKey(name));
  }
  std::vector<std::size_t> order(keys.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&keys](std::size_t left, std::size_t right) {
    return keys[left].compare(keys[right]) < 0;
  });
  QStringList sorted;
  sorted.reserve(names.size());
  for (std::size_t index : order) {
    sorted.append(std::move(names[static_cast<qsizetype>(index)]));
  }
  names = std::move(sorted);
}

}  // namespace platform::qt
