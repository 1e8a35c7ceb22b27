// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QStandardPaths>

// Runs all tests with QStandardPaths switched to its separate test locations.
int main(int argc, char** argv) {
  QStandardPaths::setTestModeEnabled(true);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
