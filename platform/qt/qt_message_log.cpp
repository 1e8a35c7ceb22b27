// SPDX-License-Identifier: MIT
#include "platform/qt/qt_message_log.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>

#include "common/path.h"
#include "platform/os/script_folder.h"
#include "platform/os/utf8_path.h"

namespace platform::qt {
namespace {

constexpr std::uintmax_t kLogLimit = 1024 * 1024;

#ifdef _WIN32
constexpr const char* kLineBreak = "\r\n";
#else
constexpr const char* kLineBreak = "\n";
#endif

const char* KindOf(QtMsgType type) {
  switch (type) {
    case QtDebugMsg:
      return "debug";
    case QtInfoMsg:
      return "info";
    case QtWarningMsg:
      return "warning";
    case QtCriticalMsg:
      return "critical";
    case QtFatalMsg:
      return "fatal";
  }
  return "?";
}

// Opened at the first message; a log past its limit starts again.
std::ofstream OpenLog() {
  try {
    const std::filesystem::path path = platform::os::Utf8Path(QtMessageLogPath());
    std::error_code error;
    const bool full = std::filesystem::file_size(path, error) > kLogLimit && !error;
    return std::ofstream(path, std::ios::binary | (full ? std::ios::trunc : std::ios::app));
  } catch (const std::exception&) {
    return {};
  }
}

void WriteToLog(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  static std::mutex mutex;
  const std::lock_guard lock(mutex);
  static std::ofstream log = OpenLog();
  const QString line = QDateTime::currentDateTime().toString(Qt::ISODate) + u' ' +
                       QLatin1String(KindOf(type)) + u' ' +
                       QLatin1String(context.category ? context.category : "default") +
                       u": " + message;
  log << line.toStdString() << kLineBreak << std::flush;
}

}  // namespace

std::string QtMessageLogPath() {
  return platform::os::UserScriptFolder() + common::kPathSeparator + "utilbd-qt.log";
}

void SendQtMessagesToLog() {
  qInstallMessageHandler(WriteToLog);
}

}  // namespace platform::qt
