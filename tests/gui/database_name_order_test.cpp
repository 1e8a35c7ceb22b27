// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QCollator>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <random>

#include "platform/local/storage/name_collation.h"
#include "platform/qt/database_name_order.h"

namespace {

QCollator BoxCollator() {
  QCollator collator(QLocale(QLocale::Portuguese, QLocale::Brazil));
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  return collator;
}

int Sign(int value) {
  return (value > 0) - (value < 0);
}

// Names a user meets, shuffled: the box orders them as the collator of the user's locale does.
TEST(DatabaseNameOrder, TrickyNamesTakeTheCollatorsOrder) {
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  const QStringList expected = {u"_TESTE"_qs,   u"@CAIXA"_qs,   u"#TEMP"_qs,    u"$FOLHA"_qs,
                                u"2024"_qs,     u"acao"_qs,     u"ACAO"_qs,     u"Ação"_qs,
                                u"ÁCIDO"_qs,    u"b"_qs,        u"Éden"_qs,     u"estoque"_qs,
                                u"VENDAS"_qs,   u"VENDAS_2"_qs, u"VENDAS$2"_qs, u"VENDAS1"_qs,
                                u"VENDAS10"_qs, u"VENDAS2"_qs,  u"Zé"_qs};
  QStringList names = expected;
  std::mt19937 random(7);
  std::shuffle(names.begin(), names.end(), random);
  // Names equal but for case keep the order they came in.
  const auto firstAcao = names.indexOf(u"acao"_qs) < names.indexOf(u"ACAO"_qs);
  platform::qt::SortDatabaseNames(names);
  QStringList wanted = expected;
  if (!firstAcao) wanted.swapItemsAt(5, 6);
  EXPECT_EQ(names, wanted);
  QLocale::setDefault(QLocale::system());
}

// The stand-in lists names in its server's collation; for the names a server holds (letters of
// the Brazilian code pages, digits, the identifier symbols) that is the box's order, so the box
// finds the list ordered and sorts nothing. Every two characters are compared alone, before a
// later difference (which decides only between equal letters) and after a case difference.
TEST(DatabaseNameOrder, TheStandInsListingOrderIsTheBoxs) {
  const QString alphabet =
      u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_@#$"
      u"áàâãäåçéèêëíìîïñóòôõöøúùûüýÿÁÀÂÃÄÅÇÉÈÊËÍÌÎÏÑÓÒÔÕÖØÚÙÛÜÝ"
      u"æÆßœŒšŠžŽÐðÞþªºƒ¹²³"_qs;
  const QCollator collator = BoxCollator();
  const auto expectSameOrder = [&collator](const QString& left, const QString& right) {
    EXPECT_EQ(Sign(platform::local::CompareNamesAsServer(left.toStdString(), right.toStdString())),
              Sign(collator.compare(left, right)))
        << left.toStdString() << " / " << right.toStdString();
  };
  for (const QChar first : alphabet) {
    for (const QChar second : alphabet) {
      expectSameOrder(QString(first), QString(second));
      expectSameOrder(QString(first) + u'b', QString(second) + u'a');
      expectSameOrder(u"Va"_qs + first, u"vA"_qs + second + u'0');
    }
  }
}

// A long list is sorted in parts, each on its own thread: the order must be the one a single
// comparison of the texts gives, equal names (letter case aside) keeping their order across the
// parts' borders.
TEST(DatabaseNameOrder, ALongListSortsAsOneComparisonOfTheTexts) {
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  const QStringList stems = {u"Ação"_qs,    u"abc"_qs,     u"Ábaco"_qs, u"ZETA"_qs, u"vendas_2"_qs,
                             u"VENDAS2"_qs, u"estoque"_qs, u"Éden"_qs,  u"b"_qs};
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
