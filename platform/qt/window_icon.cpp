// SPDX-License-Identifier: MIT
#include "platform/qt/window_icon.h"

#include <QPixmap>
#include <QString>
#include <stdexcept>

namespace platform::qt {

namespace {

constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

std::vector<QImage> DecodeProgramIconImages() {
  std::vector<QImage> images;
  for (const int size : kSizes) {
    const QString path = QStringLiteral(":/icons/utilbd-%1.png").arg(size);
    QImage image(path, "PNG");
    if (image.size() != QSize(size, size)) {
      throw std::runtime_error("the program's icon " + path.toStdString() + " cannot be read");
    }
    images.push_back(std::move(image));
  }
  return images;
}

}  // namespace

std::future<std::vector<QImage>> ReadProgramIconImages() {
  return std::async(std::launch::async, DecodeProgramIconImages);
}

QIcon ProgramIcon(const std::vector<QImage>& images) {
  QIcon icon;
  for (const QImage& image : images) {
    icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}

}  // namespace platform::qt
