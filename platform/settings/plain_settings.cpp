// SPDX-License-Identifier: MIT
#include "platform/settings/plain_settings.h"

#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include "platform/settings.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace platform::settings {
namespace {

QSettings OpenSettings() {
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("utilbd"),
                   QStringLiteral("utilbd"));
}

#ifndef _WIN32
// Files and folders created while it lives are the owner's alone from their first moment.
class OwnerOnlyCreation {
 public:
  OwnerOnlyCreation() : saved_(umask(077)) {}
  ~OwnerOnlyCreation() { umask(saved_); }
  OwnerOnlyCreation(const OwnerOnlyCreation&) = delete;
  OwnerOnlyCreation& operator=(const OwnerOnlyCreation&) = delete;

 private:
  mode_t saved_;
};
#else
// The registry has no umask.
struct OwnerOnlyCreation {};
#endif

// Takes group and others' rights away, if any remain; never adds one.
void RestrictToOwner(const QString& fileName) {
  const QFileDevice::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
  const QFileDevice::Permissions current = QFile::permissions(fileName);
  if (QFile::exists(fileName) && (current & others) &&
      !QFile::setPermissions(fileName, current & ~others)) {
    throw SettingsError("Não foi possível restringir as permissões de " + fileName.toStdString() +
                        ".");
  }
}

// Applies one change and syncs it. QSettings keeps the old file when the sync fails, but its
// shared in-memory copy would still hold the change, so that copy is put back too.
void ChangeAndCommit(const QString& key, const std::optional<QString>& value) {
  [[maybe_unused]] const OwnerOnlyCreation ownerOnly;
  QSettings settings = OpenSettings();
  const QVariant previous = settings.value(key);
  if (value) {
    settings.setValue(key, *value);
  } else {
    settings.remove(key);
  }
  settings.sync();
  if (settings.status() != QSettings::NoError) {
    if (previous.isValid()) {
      settings.setValue(key, previous);
    } else {
      settings.remove(key);
    }
    throw SettingsError("Não foi possível gravar as configurações em " +
                        settings.fileName().toStdString() + "; o valor anterior foi mantido.");
  }
  RestrictToOwner(settings.fileName());
}

}  // namespace

std::optional<std::string> ReadPlainSetting(const std::string& key) {
  QSettings settings = OpenSettings();
  const QVariant value = settings.value(QString::fromStdString(key));
  if (!value.isValid()) return std::nullopt;
  return value.toString().toStdString();
}

void WritePlainSetting(const std::string& key, const std::string& value) {
  ChangeAndCommit(QString::fromStdString(key), QString::fromStdString(value));
}

void RemovePlainSetting(const std::string& key) {
  ChangeAndCommit(QString::fromStdString(key), std::nullopt);
}

}  // namespace platform::settings
