// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/local/storage/file_handle.h"

namespace platform::local {

namespace {

// Implements file handles on POSIX calls, turning a failed call's errno into a FileFailure with a
// coarse kind and the system's text. The constructor opens a regular file, and reads and writes
// then carry their own offsets, so no shared file position is involved. Locks belong to the open
// file and go with it. A writer in write-behind mode also tracks how far data has been sent and
// waited for. Free functions cover renames, removal and folder syncs.
FileFailure::Kind KindOf(int code) {
  switch (code) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return FileFailure::Kind::kDiskFull;
    case ENOENT:
    case ENOTDIR:
      return FileFailure::Kind::kNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return FileFailure::Kind::kDenied;
    default:
      return FileFailure::Kind::kOther;
  }
}

// The default argument reads errno at the call, so Fail(file) must directly follow the failed
// call; when something runs in between, pass a saved code.
[[noreturn]] void Fail(const std::filesystem::path& file, int code = errno) {
  throw FileFailure(KindOf(code), code, std::strerror(code), file);
}

// Small enough that the dirty cache stays far below the kernel's own flushing thresholds, large
// enough that the disk always has a window to write while the next one is filled.
constexpr std::uint64_t kWriteBehindWindow = 8 << 20;

int Descriptor(std::intptr_t handle) {
  return static_cast<int>(handle);
}

int Flags(FileHandle::Open how) {
  switch (how) {
    case FileHandle::Open::kRead:
      return O_RDONLY;
    case FileHandle::Open::kReadWrite:
      return O_RDWR;
    case FileHandle::Open::kReadWriteCreate:
      return O_RDWR | O_CREAT;
    case FileHandle::Open::kCreateNew:
      return O_RDWR | O_CREAT | O_EXCL;
  }
  return O_RDONLY;
}

void Lock(const FileHandle& file, std::intptr_t handle, int operation) {
  // flock waits until the lock is free, and a signal can interrupt that wait, so only EINTR starts
  // it again.
  while (flock(Descriptor(handle), operation) != 0) {
    if (errno != EINTR) Fail(file.Path());
  }
}

}  // namespace

FileHandle::FileHandle(const std::filesystem::path& file, Open how) : path_(file) {
  // Never through a link, and never a device: a path names a file of the instance or nothing.
  const int descriptor =
      ::open(file.c_str(), Flags(how) | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (descriptor < 0) Fail(file);
  handle_ = descriptor;
  struct stat status {};
  // The destructor does not run when a constructor throws, so the descriptor is closed by hand. A
  // directory or device has set no errno, hence the fixed EACCES, which callers see as kDenied.
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    Fail(file, EACCES);
  }
}

FileHandle::~FileHandle() {
  if (handle_ >= 0) ::close(Descriptor(handle_));
}

FileHandle::FileHandle(FileHandle&& other) noexcept
    : path_(std::move(other.path_)),
      handle_(other.handle_),
      writeBehind_(other.writeBehind_),
      sentTo_(other.sentTo_),
      waitedTo_(other.waitedTo_) {
  // Leaves one owner: the moved-from object closes nothing, and a held lock moves along because it
  // belongs to the open file.
  other.handle_ = -1;
}

// One pread may return less than asked, so it repeats until the buffer is full or the file ends.
// Reading 10 bytes at offset 95 of a 100-byte file gets 5, then 0, and returns 5.
std::size_t FileHandle::ReadAt(std::uint64_t offset, void* data, std::size_t size) const {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::pread(Descriptor(handle_), static_cast<char*>(data) + done, size - done,
                                static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Fail(path_);
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

void FileHandle::WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t put = ::pwrite(Descriptor(handle_), static_cast<const char*>(data) + done,
                                 size - done, static_cast<off_t>(offset + done));
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) Fail(path_);
    // A write that makes no progress would loop forever, so it is reported as a full disk.
    if (put == 0) Fail(path_, ENOSPC);
    done += static_cast<std::size_t>(put);
  }
  if (writeBehind_) SendWritten(offset + size);
}

void FileHandle::WriteBehind() {
  writeBehind_ = true;
}

// Starts writing the newest window and waits for the one before, which the disk has had the
// time of a window to take, then drops it from the cache. Failures here are only lost speed:
// Sync() reports what did not reach the disk.
void FileHandle::SendWritten(std::uint64_t end) {
#ifdef __linux__
  // Returns until a full 8 MiB has gathered. With 1 MiB writes, the call at 8 MiB starts 0 to 8;
  // the one at 16 starts 8 to 16, waits for 0 to 8 and drops it from the cache. The newest data is
  // never waited for here, so Sync() is still needed at the end.
  if (end < sentTo_ + kWriteBehindWindow) return;
  const int descriptor = Descriptor(handle_);
  ::sync_file_range(descriptor, static_cast<off_t>(sentTo_), static_cast<off_t>(end - sentTo_),
                    SYNC_FILE_RANGE_WRITE);
  if (sentTo_ > waitedTo_) {
    const auto from = static_cast<off_t>(waitedTo_);
    const auto length = static_cast<off_t>(sentTo_ - waitedTo_);
    ::sync_file_range(
        descriptor, from, length,
        SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
    ::posix_fadvise(descriptor, from, length, POSIX_FADV_DONTNEED);
    // Takes the old sentTo_ before it moves on, so the window just started becomes the one to wait
    // for next time.
    waitedTo_ = sentTo_;
  }
  sentTo_ = end;
#else
  (void)end;
#endif
}

std::uint64_t FileHandle::Size() const {
  struct stat status {};
  if (fstat(Descriptor(handle_), &status) != 0) Fail(path_);
  return static_cast<std::uint64_t>(status.st_size);
}

void FileHandle::Truncate(std::uint64_t size) {
  if (ftruncate(Descriptor(handle_), static_cast<off_t>(size)) != 0) Fail(path_);
}

void FileHandle::Sync() {
  if (fsync(Descriptor(handle_)) != 0) Fail(path_);
}

void FileHandle::LockExclusive() {
  Lock(*this, handle_, LOCK_EX);
}

void FileHandle::LockShared() {
  Lock(*this, handle_, LOCK_SH);
}

bool FileHandle::TryLockExclusive() {
  if (flock(Descriptor(handle_), LOCK_EX | LOCK_NB) == 0) return true;
  // EWOULDBLOCK means someone else holds a lock; any other error is raised rather than taken for a
  // busy file.
  if (errno != EWOULDBLOCK) Fail(path_);
  return false;
}

bool FileHandle::IsStill(const std::filesystem::path& file) const {
  struct stat mine {};
  struct stat named {};
  if (fstat(Descriptor(handle_), &mine) != 0) Fail(path_);
  // lstat looks at the name itself, so a link put in its place does not pass for the file. A name
  // that cannot be examined counts as gone.
  if (lstat(file.c_str(), &named) != 0) return false;
  // Device and inode together identify a file, and the inode cannot be reused while this handle
  // keeps it open.
  return mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
}

void ReplaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  // rename works only within one file system, so the new file must be prepared on the same one as
  // its target. Failures name the target.
  if (::rename(from.c_str(), to.c_str()) != 0) Fail(to);
}

void RemoveLockedFile(const FileHandle& file) {
  // Without the check, a file that another process has since created under this name would be
  // removed instead.
  if (file.IsStill(file.Path())) ::unlink(file.Path().c_str());
}

void SyncFolder(const std::filesystem::path& folder) {
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) Fail(folder);
  const int result = fsync(descriptor);
  // Saved before close, which may overwrite errno.
  const int code = errno;
  ::close(descriptor);
  if (result != 0) Fail(folder, code);
}

bool IsPlainFile(const std::filesystem::path& file) {
  struct stat status {};
  // A missing or unreadable name gives false, not an error.
  return lstat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace platform::local
