// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <QtCore/QCoreApplication>
#include <QtCore/QStandardPaths>

// The credential store's jobs need an application object; test mode keeps the plain settings
// out of the user's own folders.
int main(int argc, char* argv[]) {
  QStandardPaths::setTestModeEnabled(true);
  QCoreApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
