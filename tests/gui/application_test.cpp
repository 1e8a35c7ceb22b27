// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "platform/qt/application_title.h"
#include "platform/qt/qt_application.h"

namespace {

constexpr int kLoopRan = 7;

// Ends a loop that should have ended on its own, so a fault fails instead of hanging.
void GuardAgainstAHang() {
  QTimer::singleShot(5000, [] { QCoreApplication::exit(kLoopRan); });
}

// Qt appends a display name to every caption, so the title must not become one.
TEST(QtApplication, SetsTheTitleWithoutMakingItTheDisplayNameAndKeepsTheArguments) {
  platform::qt::QtApplication application(*qApp, {"C:\\backup com espaço.bak", "x"});
  const QString displayName = QGuiApplication::applicationDisplayName();
  application.SetTitle("Utilitário de banco de dados - MSDE");
  EXPECT_EQ(platform::qt::ApplicationTitle(),
            QStringLiteral("Utilitário de banco de dados - MSDE"));
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), displayName);
  EXPECT_EQ(application.Arguments(), (std::vector<std::string>{"C:\\backup com espaço.bak", "x"}));
}

TEST(QtApplication, ARequestBeforeRunMakesRunReturnAtOnce) {
  platform::qt::QtApplication application(*qApp, {});
  EXPECT_FALSE(application.TerminationRequested());
  application.RequestTermination();
  EXPECT_TRUE(application.TerminationRequested());
  QTimer::singleShot(0, [] { QCoreApplication::exit(kLoopRan); });
  EXPECT_EQ(application.Run(), 0);
}

TEST(QtApplication, ARequestFromAnEventEndsTheLoopWhenControlReturnsToIt) {
  platform::qt::QtApplication application(*qApp, {});
  bool restOfHandlerRan = false;
  QTimer::singleShot(0, [&] {
    application.RequestTermination();
    restOfHandlerRan = true;
  });
  GuardAgainstAHang();
  EXPECT_EQ(application.Run(), 0);
  EXPECT_TRUE(restOfHandlerRan);
  EXPECT_TRUE(application.TerminationRequested());
}

}  // namespace
