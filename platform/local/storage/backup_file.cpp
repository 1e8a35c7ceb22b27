// SPDX-License-Identifier: MIT
#include "platform/local/storage/backup_file.h"

#include <chrono>
#include <system_error>

#include "platform/local/storage/backup_media_format.h"
#include "platform/local/storage/legacy_backup_file.h"
#include "platform/local/storage/server_error.h"
#include "platform/local/storage/stop_point.h"

namespace platform::local {

namespace {

using media::Superblock;

FileHandle OpenBackup(const std::filesystem::path& file, const std::string& shownPath) {
  try {
    return FileHandle(file, FileHandle::Open::kRead);
  } catch (const FileFailure& failure) {
    throw errors::CannotOpenBackupDevice(shownPath, failure);
  }
}

// A backup file opened for writing, locked and still under its name.
FileHandle OpenLockedForWriting(const std::filesystem::path& file, const std::string& shownPath) {
  while (true) {
    try {
      FileHandle handle(file, FileHandle::Open::kReadWriteCreate);
      handle.LockExclusive();
      // Set aside or replaced while this one waited: start again on what the name holds now.
      if (handle.IsStill(file)) return handle;
    } catch (const FileFailure& failure) {
      throw errors::CannotOpenBackupDevice(shownPath, failure);
    }
  }
}

// The header goes first and again at the end, once the content checksums it holds and the time
// the set was finished are known.
std::uint64_t WriteSetAt(FileHandle& out, std::uint64_t offset, BackupSet set,
                         const std::vector<std::filesystem::path>& sources,
                         const BackupWriteOptions& options) {
  set.checksums.assign(options.checksums ? set.files.size() : 0, 0);
  const std::string placeholder = media::EncodeSetHeader(set, offset);
  out.WriteAt(offset, placeholder.data(), placeholder.size());
  std::uint64_t at = offset + placeholder.size();
  std::vector<unsigned char> buffer(media::kChunkHeader + media::kChunkSize);
  for (std::size_t index = 0; index < set.files.size(); ++index) {
    const FileHandle source(sources[index], FileHandle::Open::kRead);
    const auto size = static_cast<std::uint64_t>(set.files[index].size);
    std::uint64_t sum = 0;
    for (std::uint64_t done = 0, chunk = 0; done < size; ++chunk) {
      const std::size_t length = media::ChunkLength(size, done);
      unsigned char* content = buffer.data() + media::kChunkHeader;
      if (source.ReadAt(done, content, length) != length) {
        throw FileFailure(FileFailure::Kind::kOther, 0, "file changed while read", sources[index]);
      }
      sum = media::AddToContentChecksum(sum, content, length);
      media::SealChunk(buffer.data(), length, media::ChunkSeed(offset, index, chunk));
      out.WriteAt(at, buffer.data(), media::kChunkHeader + length);
      at += media::kChunkHeader + length;
      done += length;
      if (options.progress) options.progress(length);
      StopPoint("backup-data");
    }
    if (options.checksums) set.checksums[index] = sum;
  }
  // The same length as the placeholder: only numbers change.
  set.finished = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
  const std::string header = media::EncodeSetHeader(set, offset);
  out.WriteAt(offset, header.data(), header.size());
  return at;
}

// A backup file that is one of the instance's own files under another name is refused before
// anything is written to it.
void RefuseOwnFiles(const FileHandle& out, const std::string& shownPath,
                    const std::vector<std::filesystem::path>& refused) {
  for (const std::filesystem::path& file : refused) {
    if (out.IsStill(file)) throw errors::BackupDeviceInUse(shownPath);
  }
}

// Where the new set goes: past the visible end, or for a set that replaces the others before
// the first of them when it fits there.
std::uint64_t PlaceOf(const media::Superblock& current, const BackupSet& set,
                      const BackupWriteOptions& options) {
  const bool before = options.replaceSets && current.first > media::kFirstSetOffset &&
                      media::StoredSetLength(set) <= current.first - media::kFirstSetOffset;
  return before ? media::kFirstSetOffset : current.end;
}

// Adds the set to a file already locked; a blank file becomes empty media first.
int AppendTo(FileHandle& out, const std::string& shownPath, const BackupSet& set,
             const std::vector<std::filesystem::path>& sources, const BackupWriteOptions& options) {
  const bool blank = out.Size() == 0;
  Superblock current{1, 0, media::kFirstSetOffset};
  if (blank) {
    // Empty media first, so that a first set killed half-way leaves media the next one appends
    // to; the sync after the set makes it durable with the set.
    try {
      out.Truncate(current.end);
      media::WriteSuperblock(out, current);
    } catch (const FileFailure& failure) {
      std::error_code ignored;
      std::filesystem::remove(out.Path(), ignored);
      throw errors::BackupWriteFailed(shownPath, failure);
    }
  } else {
    // Media of the earlier format are read, never appended to.
    if (IsLegacyBackupFile(out.Path())) throw errors::NotABackup(shownPath);
    const auto found = media::ReadSuperblock(out);
    if (!found || !media::SetsAreWhole(out, *found)) throw errors::NotABackup(shownPath);
    current = *found;
  }
  const bool replacing = options.replaceSets && current.sets > 0;
  std::uint64_t trimmed = current.end;
  try {
    out.Truncate(current.end);  // what a failed append left past the visible end
    const std::uint64_t place = PlaceOf(current, set, options);
    const std::uint64_t end = WriteSetAt(out, place, set, sources, options);
    StopPoint("backup-written");
    out.Sync();
    StopPoint("backup-synced");
    if (replacing) {
      media::WriteSuperblock(out, {current.sequence + 1, 1, end, place});
    } else {
      media::WriteSuperblock(out, {current.sequence + 1, current.sets + 1, end, current.first});
    }
    out.Sync();
    if (blank) SyncFolder(out.Path().parent_path());
    StopPoint("backup-visible");
    trimmed = end;
  } catch (const FileFailure& failure) {
    std::error_code ignored;
    if (blank) {
      std::filesystem::remove(out.Path(), ignored);
    } else {
      out.Truncate(current.end);
    }
    throw errors::BackupWriteFailed(shownPath, failure);
  }
  // The replaced sets past the new end are no longer shown; left there, the next append drops
  // them.
  if (trimmed < current.end) {
    try {
      out.Truncate(trimmed);
    } catch (const FileFailure&) {
    }
  }
  return replacing ? 1 : static_cast<int>(current.sets + 1);
}

}  // namespace

std::vector<BackupSet> ReadBackupSets(const std::filesystem::path& file,
                                      const std::string& shownPath) {
  const FileHandle handle = OpenBackup(file, shownPath);
  if (IsLegacyBackupFile(file)) return {ReadLegacyBackupSet(file, shownPath).set};
  const auto superblock = media::ReadSuperblock(handle);
  if (!superblock) throw errors::NotABackup(shownPath);
  std::vector<BackupSet> sets;
  std::uint64_t at = superblock->first;
  for (std::uint64_t position = 0; position < superblock->sets; ++position) {
    auto header = media::ReadSetHeader(handle, at, superblock->end);
    if (!header) throw errors::NotABackup(shownPath);
    sets.push_back(std::move(header->set));
    at = header->end;
  }
  return sets;
}

int AppendBackupSet(const std::filesystem::path& file, const std::string& shownPath,
                    const BackupSet& set, const std::vector<std::filesystem::path>& sources,
                    const BackupWriteOptions& options) {
  FileHandle out = OpenLockedForWriting(file, shownPath);
  RefuseOwnFiles(out, shownPath, options.refused);
  return AppendTo(out, shownPath, set, sources, options);
}

// Where the first set's bytes come from: the media of this format, or a legacy container.
class BackupReader::Source {
 public:
  using ChunkReader =
      std::function<void(std::uint64_t offset, const unsigned char* data, std::size_t length)>;

  Source(const std::filesystem::path& file, const std::string& shownPath, int position)
      : shownPath_(shownPath), handle_(OpenBackup(file, shownPath)) {
    if (position < 1) throw errors::OutOfRange(position, "FILE");
    if (IsLegacyBackupFile(file)) {
      legacy_ = ReadLegacyBackupSet(file, shownPath);
      if (position != 1) throw errors::NoSuchSetInFile(position, shownPath);
      set_ = legacy_->set;
      return;
    }
    const auto superblock = media::ReadSuperblock(handle_);
    // Media a first backup was killed on hold no set at all: not yet a backup.
    if (!superblock || superblock->sets == 0) throw errors::NotABackup(shownPath);
    if (superblock->sets < static_cast<std::uint64_t>(position)) {
      throw errors::NoSuchSetInFile(position, shownPath);
    }
    setOffset_ = superblock->first;
    auto header = media::ReadSetHeader(handle_, setOffset_, superblock->end);
    for (int before = 1; header && before < position; ++before) {
      setOffset_ = header->end;
      header = media::ReadSetHeader(handle_, setOffset_, superblock->end);
    }
    if (!header) throw errors::NotABackup(shownPath);
    set_ = header->set;
    dataOffset_ = header->dataOffset;
    end_ = superblock->end;
  }

  const BackupSet& Set() const { return set_; }

  // Hands the file's content to `take` piece by piece, each checked first.
  void ReadFile(std::size_t index, const ChunkReader& take, const ReadProgress& progress) const {
    if (legacy_) {
      const Bytes& content = legacy_->contents.at(index);
      take(0, content.data(), content.size());
      if (progress) progress(content.size());
      return;
    }
    std::uint64_t at = dataOffset_;
    for (std::size_t before = 0; before < index; ++before) {
      at += media::StoredLength(static_cast<std::uint64_t>(set_.files[before].size));
    }
    ReadChunks(index, at, take, progress);
  }

 private:
  void ReadChunks(std::size_t index, std::uint64_t at, const ChunkReader& take,
                  const ReadProgress& progress) const {
    const auto size = static_cast<std::uint64_t>(set_.files[index].size);
    std::vector<unsigned char> buffer(media::kChunkHeader + media::kChunkSize);
    std::uint64_t sum = 0;
    for (std::uint64_t done = 0, chunk = 0; done < size; ++chunk) {
      const std::size_t length = media::ChunkLength(size, done);
      const std::size_t stored = media::kChunkHeader + length;
      const bool whole = at + stored <= end_ && handle_.ReadAt(at, buffer.data(), stored) == stored;
      if (!whole ||
          !media::ChunkIsSound(buffer.data(), length, media::ChunkSeed(setOffset_, index, chunk))) {
        throw errors::NotABackup(shownPath_);
      }
      const unsigned char* content = buffer.data() + media::kChunkHeader;
      sum = media::AddToContentChecksum(sum, content, length);
      take(done, content, length);
      at += stored;
      done += length;
      if (progress) progress(length);
    }
    if (!set_.checksums.empty() && set_.checksums[index] != sum) throw errors::DamagedBackupSet();
  }

  std::string shownPath_;
  FileHandle handle_;
  std::optional<LegacyBackupSet> legacy_;
  BackupSet set_;
  std::uint64_t setOffset_ = 0;
  std::uint64_t dataOffset_ = 0;
  std::uint64_t end_ = 0;
};

BackupReader::BackupReader(const std::filesystem::path& file, const std::string& shownPath,
                           int position)
    : source_(std::make_unique<Source>(file, shownPath, position)) {}

BackupReader::~BackupReader() = default;

const BackupSet& BackupReader::Set() const {
  return source_->Set();
}

void BackupReader::CopyFile(std::size_t index, FileHandle& target,
                            const ReadProgress& progress) const {
  source_->ReadFile(
      index,
      [&target](std::uint64_t offset, const unsigned char* data, std::size_t length) {
        target.WriteAt(offset, data, length);
      },
      progress);
}

void BackupReader::CheckFile(std::size_t index, const ReadProgress& progress) const {
  source_->ReadFile(
      index, [](std::uint64_t, const unsigned char*, std::size_t) {}, progress);
}

}  // namespace platform::local
