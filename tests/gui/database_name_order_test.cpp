// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QCollator>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <random>

#include "platform/local/storage/name_collation.h"
#include "platform/qt/database_name_order.h"
#include "platform/qt/qt_compat.h"

using namespace Qt::StringLiterals;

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
  const QStringList expected = {u"_TESTE"_s,   u"@CAIXA"_s,   u"#TEMP"_s,    u"$FOLHA"_s,
                                u"2024"_s,     u"acao"_s,     u"ACAO"_s,     u"Ação"_s,
                                u"ÁCIDO"_s,    u"b"_s,        u"Éden"_s,     u"estoque"_s,
                                u"VENDAS"_s,   u"VENDAS_2"_s, u"VENDAS$2"_s, u"VENDAS1"_s,
                                u"VENDAS10"_s, u"VENDAS2"_s,  u"Zé"_s};
  QStringList names = expected;
  std::mt19937 random(7);
  std::shuffle(names.begin(), names.end(), random);
  // Names equal but for case keep the order they came in.
  const auto firstAcao = names.indexOf(u"acao"_s) < names.indexOf(u"ACAO"_s);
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
      u"æÆßœŒšŠžŽÐðÞþªºƒ¹²³"_s;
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
      expectSameOrder(u"Va"_s + first, u"vA"_s + second + u'0');
    }
  }
}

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
