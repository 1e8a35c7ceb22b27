#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

int main(int argc, char** argv) {
  QStandardPaths::setTestModeEnabled(true);
  QCoreApplication application(argc, argv);
#ifdef _WIN32
  // As on a machine with the server's tools: the stand-in's client is OSQL on the PATH.
  const QString osql =
      QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QStringLiteral("/osql"));
  qputenv("PATH", (osql + QLatin1Char(';') + qEnvironmentVariable("PATH")).toLocal8Bit());
#endif
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
