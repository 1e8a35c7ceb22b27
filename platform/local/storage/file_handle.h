// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/os/utf8_path.h"

namespace platform::local {

// A failed operating-system call on a file, with the system's own reason.
class FileFailure : public std::runtime_error {
 public:
  enum class Kind { kDiskFull, kNotFound, kDenied, kOther };
  FileFailure(Kind kind, int code, const std::string& reason, const std::filesystem::path& file)
      : std::runtime_error(reason + ": " + platform::os::Utf8String(file)),
        kind_(kind),
        code_(code),
        reason_(reason),
        file_(file) {}
  Kind What() const { return kind_; }
  int Code() const { return code_; }
  const std::string& Reason() const { return reason_; }
  const std::filesystem::path& File() const { return file_; }

 private:
  Kind kind_;
  int code_;
  std::string reason_;
  std::filesystem::path file_;
};

// An open file with positioned reads and writes, durable syncs and an advisory whole-file lock
// that the system drops when the process ends, however it ends.
class FileHandle {
 public:
  enum class Open { kRead, kReadWrite, kReadWriteCreate, kCreateNew };

  FileHandle(const std::filesystem::path& file, Open how);
  ~FileHandle();
  FileHandle(FileHandle&& other) noexcept;
  FileHandle& operator=(FileHandle&&) = delete;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  // Reads up to size bytes; fewer only at the end of the file.
  std::size_t ReadAt(std::uint64_t offset, void* data, std::size_t size) const;
  void WriteAt(std::uint64_t offset, const void* data, std::size_t size);
  std::uint64_t Size() const;
  void Truncate(std::uint64_t size);
  void Sync();

  // From now on the file is written front to back, as a copy: written data goes to disk in
  // bounded windows as it comes and leaves the cache once there, so that a long copy never piles
  // up dirty cache for the kernel to flush all at once (Linux; elsewhere nothing changes).
  void WriteBehind();

  void LockExclusive();
  void LockShared();
  bool TryLockExclusive();

  // True while the path still names this open file (not renamed away or replaced).
  bool IsStill(const std::filesystem::path& file) const;

  const std::filesystem::path& Path() const { return path_; }

 private:
  void SendWritten(std::uint64_t end);

  std::filesystem::path path_;
  std::intptr_t handle_;
  bool writeBehind_ = false;
  std::uint64_t sentTo_ = 0;    // writes below this offset are on their way to disk
  std::uint64_t waitedTo_ = 0;  // and below this one on disk and out of the cache
};

// Removes the file's name while the file stays open and locked, so that a lock taken on it
// afterwards finds it no longer named (IsStill). Where the system cannot remove an open file's
// name at once (Windows without POSIX deletes, Wine) the name goes when the last handle closes,
// and opening it fails as denied until then. Never raises.
void RemoveLockedFile(const FileHandle& file);
#ifdef _WIN32
constexpr bool kRemovedNamesCanLinger = true;
#else
constexpr bool kRemovedNamesCanLinger = false;
#endif
// Renames over an existing target in one step.
void ReplaceFile(const std::filesystem::path& from, const std::filesystem::path& to);
// Makes the names in a folder durable (renames, creations, removals).
void SyncFolder(const std::filesystem::path& folder);
// True for an existing regular file that is not a link.
bool IsPlainFile(const std::filesystem::path& file);

}  // namespace platform::local
