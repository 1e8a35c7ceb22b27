// SPDX-License-Identifier: MIT
#include <windows.h>
// windows.h names its own ReplaceFile as a macro, which would rename ours.
#undef ReplaceFile

#include "platform/local/storage/file_handle.h"

namespace platform::local {

namespace {

// Byte-range locks are mandatory on Windows, so the lock takes a range no data ever reaches.
constexpr DWORD kLockOffsetHigh = 0x7fffffff;

// A code that no case names becomes kOther; Fail still passes the number itself along, so nothing
// is lost by the grouping.
FileFailure::Kind KindOf(DWORD code) {
  switch (code) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return FileFailure::Kind::kDiskFull;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return FileFailure::Kind::kNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return FileFailure::Kind::kDenied;
    default:
      return FileFailure::Kind::kOther;
  }
}

std::string ReasonOf(DWORD code) {
  char* text = nullptr;
  // FORMAT_MESSAGE_IGNORE_INSERTS leaves placeholders such as %1 as they are, since no arguments
  // are passed to fill them. The system allocates the text, so it is copied into reason before
  // LocalFree; when no message is found, length is 0, text stays null and the number stands in.
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string reason = length ? std::string(text, length) : "error " + std::to_string(code);
  LocalFree(text);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
  return reason;
}

// The default argument is evaluated at each call, so a bare Fail(path) must come straight after
// the failing call, before another API call can replace the thread's last error.
[[noreturn]] void Fail(const std::filesystem::path& file, DWORD code = GetLastError()) {
  throw FileFailure(KindOf(code), static_cast<int>(code), ReasonOf(code), file);
}

HANDLE Native(std::intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}

// None of these choices empties an existing file. OPEN_EXISTING fails when the file is missing,
// CREATE_NEW fails when it is there, and OPEN_ALWAYS accepts both.
DWORD Disposition(FileHandle::Open how) {
  switch (how) {
    case FileHandle::Open::kRead:
    case FileHandle::Open::kReadWrite:
      return OPEN_EXISTING;
    case FileHandle::Open::kReadWriteCreate:
      return OPEN_ALWAYS;
    case FileHandle::Open::kCreateNew:
      return CREATE_NEW;
  }
  return OPEN_EXISTING;
}

// Splits a 64-bit offset into the two halves Windows takes: 5 GiB is 0x140000000, which gives
// Offset 0x40000000 and OffsetHigh 1.
OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED position{};
  position.Offset = static_cast<DWORD>(offset);
  position.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return position;
}

// Locks the single byte at 0x7fffffff00000000. Unless flags holds LOCKFILE_FAIL_IMMEDIATELY, the
// call waits until the other holder lets go.
void Lock(const FileHandle& file, std::intptr_t handle, DWORD flags) {
  OVERLAPPED position = At(0);
  position.OffsetHigh = kLockOffsetHigh;
  if (!LockFileEx(Native(handle), flags, 0, 1, 0, &position)) Fail(file.Path());
}

}  // namespace

FileHandle::FileHandle(const std::filesystem::path& file, Open how) : path_(file) {
  const DWORD access = how == Open::kRead ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
  // Sharing deletion as well as reading and writing lets RemoveLockedFile open the same file with
  // DELETE access while this handle is still open.
  const HANDLE native =
      CreateFileW(file.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, Disposition(how), FILE_ATTRIBUTE_NORMAL, nullptr);
  if (native == INVALID_HANDLE_VALUE) Fail(file);
  handle_ = reinterpret_cast<std::intptr_t>(native);
  // A name can also open a device or a pipe, where offsets and sizes have no meaning. The handle
  // is closed by hand because the destructor does not run when a constructor throws, and the code
  // is given explicitly because no failed call has set one.
  if (GetFileType(native) != FILE_TYPE_DISK) {
    CloseHandle(native);
    Fail(file, ERROR_ACCESS_DENIED);
  }
}

FileHandle::~FileHandle() {
  if (handle_ != -1) CloseHandle(Native(handle_));
}

FileHandle::FileHandle(FileHandle&& other) noexcept
    : path_(std::move(other.path_)),
      handle_(other.handle_),
      writeBehind_(other.writeBehind_),
      sentTo_(other.sentTo_),
      waitedTo_(other.waitedTo_) {
  // The value -1 marks an object that owns no handle; without it both destructors would close the
  // same one.
  other.handle_ = -1;
}

// Returns fewer bytes than asked only when the file ends first; any other failure throws. Each
// pass gives its own offset, so no separate seek is needed.
std::size_t FileHandle::ReadAt(std::uint64_t offset, void* data, std::size_t size) const {
  std::size_t done = 0;
  while (done < size) {
    OVERLAPPED position = At(offset + done);
    DWORD got = 0;
    // ReadFile counts in a DWORD, so a pass is capped at 1 GiB: a 2.5 GiB request takes passes of
    // 1, 1 and 0.5 GiB when each is filled.
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
    if (!ReadFile(Native(handle_), static_cast<char*>(data) + done, want, &got, &position)) {
      // A positioned read that starts at or past the end fails with this code instead of returning
      // zero bytes, so it counts as the end and not as an error.
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      Fail(path_);
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

void FileHandle::WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    OVERLAPPED position = At(offset + done);
    DWORD put = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
    if (!WriteFile(Native(handle_), static_cast<const char*>(data) + done, want, &put, &position)) {
      Fail(path_);
    }
    // A write that succeeds without taking any bytes would repeat forever, so it is reported as a
    // full disk.
    if (put == 0) Fail(path_, ERROR_DISK_FULL);
    done += put;
  }
}

// Not measured on Windows: its cache writes as it always does.
void FileHandle::WriteBehind() {}

std::uint64_t FileHandle::Size() const {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(Native(handle_), &size)) Fail(path_);
  return static_cast<std::uint64_t>(size.QuadPart);
}

// Sets the end of the file directly, without moving the file pointer; a size above the present one
// extends the file.
void FileHandle::Truncate(std::uint64_t size) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
  if (!SetFileInformationByHandle(Native(handle_), FileEndOfFileInfo, &end, sizeof end)) {
    Fail(path_);
  }
}

void FileHandle::Sync() {
  // FlushFileBuffers needs write access, so a handle opened with kRead ends in Fail here.
  if (!FlushFileBuffers(Native(handle_))) Fail(path_);
}

void FileHandle::LockExclusive() {
  Lock(*this, handle_, LOCKFILE_EXCLUSIVE_LOCK);
}

void FileHandle::LockShared() {
  Lock(*this, handle_, 0);
}

bool FileHandle::TryLockExclusive() {
  OVERLAPPED position = At(0);
  position.OffsetHigh = kLockOffsetHigh;
  if (LockFileEx(Native(handle_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                 &position)) {
    return true;
  }
  // Only a lock held elsewhere gives false; any other error throws, so a caller cannot mistake a
  // broken handle for a busy file.
  if (GetLastError() != ERROR_LOCK_VIOLATION) Fail(path_);
  return false;
}

// Tells whether the name still leads to the file this handle has open, by comparing volume serial
// number and file index. A file renamed over the name has another index, so the answer is then
// false.
bool FileHandle::IsStill(const std::filesystem::path& file) const {
  BY_HANDLE_FILE_INFORMATION mine{};
  if (!GetFileInformationByHandle(Native(handle_), &mine)) Fail(path_);
  // Access 0 asks for the file's attributes only, which is enough to read its identity.
  const HANDLE named =
      CreateFileW(file.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION other{};
  const bool known = GetFileInformationByHandle(named, &other);
  CloseHandle(named);
  return known && mine.dwVolumeSerialNumber == other.dwVolumeSerialNumber &&
         mine.nFileIndexHigh == other.nFileIndexHigh && mine.nFileIndexLow == other.nFileIndexLow;
}

void ReplaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  // Without MOVEFILE_COPY_ALLOWED a move to another volume fails rather than turning into a copy,
  // which could be seen half done.
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    Fail(to);
  }
}

void RemoveLockedFile(const FileHandle& file) {
  // FileDispositionInfoEx with FILE_DISPOSITION_FLAG_DELETE |
  // FILE_DISPOSITION_FLAG_POSIX_SEMANTICS: the name goes at once although other handles stay open.
  // Older headers lack the names.
  constexpr auto kDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
  struct {
    DWORD flags;
  } disposition{0x1 | 0x2};
  // If the name has since been given to another file, that file must stay, so nothing is removed.
  if (!file.IsStill(file.Path())) return;
  // Deleting needs a handle with DELETE access, which FileHandle does not request, so the name is
  // opened a second time.
  const HANDLE named = CreateFileW(file.Path().c_str(), DELETE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (named == INVALID_HANDLE_VALUE) return;
  const bool gone =
      SetFileInformationByHandle(named, kDispositionInfoEx, &disposition, sizeof disposition);
  CloseHandle(named);
  // Else the name stays until the last handle closes, and opening it is refused meanwhile.
  if (!gone) DeleteFileW(file.Path().c_str());
}

void SyncFolder(const std::filesystem::path&) {
  // MOVEFILE_WRITE_THROUGH already makes each rename durable.
}

// A missing file gives false, and so does a symbolic link, because the attributes read are those
// of the link and not of its target.
bool IsPlainFile(const std::filesystem::path& file) {
  const DWORD attributes = GetFileAttributesW(file.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes &
          (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) == 0;
}

}  // namespace platform::local
