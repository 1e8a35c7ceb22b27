// SPDX-License-Identifier: MIT
// The least a program can do to show the database box: a window of the main window's size
// holding one editable combo box with the names of a file, one a line, already in order.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QStringList>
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
  const QStringList names = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
  QWidget window;
  window.setFixedSize(360, 139);
  QComboBox box(&window);
  box.setEditable(true);
  box.setGeometry(4, 21, 352, 21);
  box.addItems(names);
  box.setCurrentIndex(0);
  window.show();
  return application.exec();
}
