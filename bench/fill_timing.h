// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace bench {

// Database-like names of mixed letter case, the same for the same count and seed.
std::vector<std::string> RandomNames(std::size_t count, unsigned seed = 20240601U);

QStringList ToQStringList(const std::vector<std::string>& names);

// One fill of an empty database box through QtMainView::AddItems.
std::chrono::nanoseconds TimeFill(const std::vector<std::string>& names);

// One sort of the same names with the box's own comparison.
std::chrono::nanoseconds TimeSort(const QStringList& names);

// Sets the offscreen platform unless one was chosen.
void UseOffscreenPlatformByDefault();

}  // namespace bench
