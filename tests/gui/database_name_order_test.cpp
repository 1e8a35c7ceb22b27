// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QCollator>
#include <QLocale>
#include <QStringList>
#include <algorithm>

#include "platform/qt/database_name_order.h"

namespace {

// A long list is sorted in parts, each on its own thread: the order must be the one a single
// comparison of the texts gives, equal names (letter case aside) keeping their order across the
// parts' borders.
TEST(DatabaseNameOrder, ALongListSortsAsOneComparisonOfTheTexts) {
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  const QStringList stems = {
      QStringLiteral(u"Ação"),    QStringLiteral(u"abc"),      QStringLiteral(u"Ábaco"),
      QStringLiteral(u"ZETA"),    QStringLiteral(u"vendas_2"), QStringLiteral(u"VENDAS2"),
      QStringLiteral(u"estoque"), QStringLiteral(u"Éden"),     QStringLiteral(u"b")};
  QStringList names;
  for (int copy = 0; names.size() < 3 * 4096 + 7; ++copy) {
    for (const QString& stem : stems) {
      // The same name in two letter cases, far apart: only their first order may separate them.
      names.append((copy % 2 ? stem.toUpper() : stem) + QString::number(copy % 499));
    }
  }
  QStringList expected = names;
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::stable_sort(
      expected.begin(), expected.end(),
      [&collator](const QString& l, const QString& r) { return collator.compare(l, r) < 0; });

  platform::qt::SortDatabaseNames(names);
  EXPECT_EQ(names, expected);
  QLocale::setDefault(QLocale::system());
}

}  // namespace
