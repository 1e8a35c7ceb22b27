// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>
#include <QTimer>

#include "platform/qt/qt_gui_compat.h"

namespace {

// Where one process runs every case, they share the application object: the termination
// request of one case would end the next one's dialogs at once. Running the application's loop
// for a moment clears it.
class ClearTerminationAfterEachCase : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
  }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the cases (at build time, for CTest) needs no application, nor its warnings.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    // CTest sets the platform; run by hand, or under Wine, which passes no QT_* variable on, a test
    // executable names its own.
#ifdef UTILBD_GUI_TEST_PLATFORM
  qputenv("QT_QPA_PLATFORM", UTILBD_GUI_TEST_PLATFORM);
#else
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
#endif
  QStandardPaths::setTestModeEnabled(true);
  platform::qt::compat::ScaleWindowsByScreenDpi();
  QApplication application(argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new ClearTerminationAfterEachCase);
  return RUN_ALL_TESTS();
}
