// SPDX-License-Identifier: MIT
#include "platform/unattended/utf16_le.h"

#include <QString>

#include "platform/qt/qt_compat.h"

namespace platform::unattended {

// Converts text between UTF-8 and UTF-16 through Qt, writing the low byte of each unit first by
// mask and shift, whatever the machine's own byte order.
std::string Utf16LeBytes(const std::string& utf8) {
  const std::u16string wide = QString::fromStdString(utf8).toStdU16String();
  std::string bytes;
  for (const char16_t unit : wide) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

std::string Utf8OfUtf16Le(std::string_view bytes) {
  // Qt counts 16-bit units here, not bytes: 5 bytes give 2.
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.data()),
                            static_cast<platform::qt::compat::ContainerSize>(bytes.size() / 2))
      .toStdString();
}

}  // namespace platform::unattended
