// SPDX-License-Identifier: MIT
#pragma once

#include "platform/unattended.h"

namespace platform::unattended {

// The backup folder on this computer's file systems.
class OsBackupFolder final : public platform::BackupFolder {
 public:
  std::string AbsolutePath(const std::string& folder) override;
  std::vector<std::string> FileNames(const std::string& folder) override;
  bool Exists(const std::string& path) override;
  std::uint64_t FileSize(const std::string& path) override;
  void Remove(const std::string& path) override;
  std::unique_ptr<platform::HeldFile> Hold(const std::string& path,
                                           std::int64_t waitMilliseconds) override;
};

}  // namespace platform::unattended
