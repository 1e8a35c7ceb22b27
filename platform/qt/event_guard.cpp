#include "platform/qt/event_guard.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <exception>

namespace platform::qt {

QString UnhandledErrorText(const std::string& message) {
  QString text = QString::fromStdString(message);
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
    text.append(QLatin1Char('.'));
  }
  return text;
}

void RunGuarded(QWidget* owner, const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    QMessageBox::critical(owner, QGuiApplication::applicationDisplayName(),
                          UnhandledErrorText(error.what()));
  }
}

}  // namespace platform::qt
