// SPDX-License-Identifier: MIT
#include "bench/fill_timing.h"

#include <random>

#include "platform/qt/database_name_order.h"
#include "platform/qt/qt_main_view.h"

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

std::vector<std::string> RandomNames(std::size_t count, unsigned seed) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> length(4, 20);
  // The array is 63 characters and a terminating null, so sizeof is 64 and the last usable index
  // is 62; the distribution includes both ends.
  std::uniform_int_distribution<std::size_t> letter(0, sizeof kLetters - 2);
  std::vector<std::string> names;
  names.reserve(count);
  for (std::size_t index = 0; index < count; ++index) {
    std::string name(length(random), ' ');
    for (char& character : name) {
      character = kLetters[letter(random)];
    }
    names.push_back(std::move(name));
  }
  return names;
}

QStringList ToQStringList(const std::vector<std::string>& names) {
  QStringList list;
  list.reserve(static_cast<qsizetype>(names.size()));
  for (const std::string& name : names) {
    list.append(QString::fromStdString(name));
  }
  return list;
}

std::chrono::nanoseconds TimeFill(const std::vector<std::string>& names) {
  // The view is built before the clock starts, and a new one each time means the box begins empty.
  platform::qt::QtMainView view;
  const auto start = Clock::now();
  view.AddItems(platform::Control::cbbDatabase, names);
  // The elapsed time is worked out before the view is destroyed, so its teardown is not counted.
  return Clock::now() - start;
}

std::chrono::nanoseconds TimeSort(const QStringList& names) {
  // Qt shares the list's data until the first change, so this is cheap and the real copying falls
  // inside the timed sort. The caller's list keeps its unsorted order for the next run.
  QStringList copy = names;
  const auto start = Clock::now();
  platform::qt::SortDatabaseNames(copy);
  return Clock::now() - start;
}

void UseOffscreenPlatformByDefault() {
  // A variable that is set but empty counts as chosen and is left alone.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
}

}  // namespace bench
