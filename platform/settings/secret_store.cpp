// SPDX-License-Identifier: MIT
#include "platform/settings/secret_store.h"

#include <qt6keychain/keychain.h>
#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QString>

#include "platform/settings.h"

namespace platform::settings {
namespace {

// Each operation builds a QtKeychain job on its own stack, runs it through RunToEnd and only then
// looks at its error and result. A missing entry is an ordinary outcome for reading and removing;
// other errors leave as a SettingsError carrying the job's own text.
const QString kServiceName = QStringLiteral("utilbd");

// Runs the job until it reports, whether it finishes at once or later.
void RunToEnd(QKeychain::Job& job, const std::string& key) {
  if (QCoreApplication::instance() == nullptr) {
    throw SettingsError("O cofre de senhas só responde dentro de uma QCoreApplication.");
  }
  // The job is a local variable of the caller, which still reads its error and text after the run,
  // so it must not delete itself on finishing.
  job.setAutoDelete(false);
  job.setInsecureFallback(false);
  job.setKey(QString::fromStdString(key));
  bool finished = false;
  QEventLoop loop;
  QObject::connect(&job, &QKeychain::Job::finished, &loop, [&finished, &loop] {
    finished = true;
    loop.quit();
  });
  job.start();
  // A job may finish inside start(). The quit() would then come before exec() and have no effect,
  // and the loop would wait for a signal already spent; the flag avoids entering it.
  if (!finished) loop.exec();
}

[[noreturn]] void RaiseStoreError(const QKeychain::Job& job) {
  const std::string detail = job.errorString().toStdString();
  switch (job.error()) {
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
      throw SettingsError("O cofre de senhas do sistema recusou o acesso: " + detail);
    default:
      throw SettingsError("O cofre de senhas do sistema não respondeu: " + detail);
  }
}

}  // namespace

std::optional<std::string> SecretStore::Read(const std::string& key) {
  QKeychain::ReadPasswordJob job(kServiceName);
  RunToEnd(job, key);
  if (job.error() == QKeychain::EntryNotFound) return std::nullopt;
  if (job.error() != QKeychain::NoError) RaiseStoreError(job);
  return job.textData().toStdString();
}

void SecretStore::Write(const std::string& key, const std::string& value) {
  QKeychain::WritePasswordJob job(kServiceName);
  job.setTextData(QString::fromStdString(value));
  RunToEnd(job, key);
  if (job.error() != QKeychain::NoError) RaiseStoreError(job);
}

void SecretStore::Remove(const std::string& key) {
  QKeychain::DeletePasswordJob job(kServiceName);
  RunToEnd(job, key);
  if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound) {
    RaiseStoreError(job);
  }
}

}  // namespace platform::settings
