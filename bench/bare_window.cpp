// SPDX-License-Identifier: MIT
// The least a program can do to show the database box: a window of the main window's size
// holding one editable combo box filled as the program fills its own (the same box settings,
// one model set in one step) with the names of a file, one a line, in the order the server
// lists them. It sorts nothing: ordering the names is the program's work.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QListView>
#include <QStringList>
#include <QStringListModel>
#include <QWidget>
#include <cstdio>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s NAMES-FILE\n", argv[0]);
    return 2;
  }
  QFile file(QString::fromLocal8Bit(argv[1]));
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  QStringList names = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
  QWidget window;
  window.setFixedSize(360, 139);
  QComboBox box(&window);
  box.setEditable(true);
  box.setCompleter(nullptr);
  box.setInsertPolicy(QComboBox::NoInsert);
  box.setDuplicatesEnabled(true);
  box.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  if (auto* list = qobject_cast<QListView*>(box.view())) list->setUniformItemSizes(true);
  box.setGeometry(4, 21, 352, 21);
  auto* model = new QStringListModel(&box);
  box.setModel(model);
  model->setStringList(names);
  box.setCurrentIndex(-1);
  window.show();
  return application.exec();
}
