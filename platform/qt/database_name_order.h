// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>

namespace platform::qt {

// Sorts names the way the database list keeps them: the user's locale, letter case ignored;
// names that compare equal keep their order.
void SortDatabaseNames(QStringList& names);

}  // namespace platform::qt
