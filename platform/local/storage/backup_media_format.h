// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/local/storage/backup_file.h"
#include "platform/local/storage/file_handle.h"

// The layout of a backup file: superblocks at 0 and kSlotSize, sets from the superblock's first
// (kFirstSetOffset unless a set replaced the earlier ones). A set is "UST2" ("USET" in the
// first format, still read), its header's length, the header, the header's checksum, then
// every file's bytes in chunks of kChunkSize, each after its checksum. Numbers are
// little-endian.
namespace platform::local::media {

constexpr std::size_t kChunkSize = 1 << 20;
constexpr std::size_t kChunkHeader = 8;
constexpr std::uint64_t kSlotSize = 512;
constexpr std::uint64_t kFirstSetOffset = 4096;

struct Superblock {
  std::uint64_t sequence = 0;
  std::uint64_t sets = 0;
  std::uint64_t end = 0;                  // where the next set goes
  std::uint64_t first = kFirstSetOffset;  // later after a set that replaced the others (INIT)
};

// The newest whole superblock, when the file holds at least what it names.
std::optional<Superblock> ReadSuperblock(const FileHandle& file);
// Writes into the slot the newest one does not use.
void WriteSuperblock(FileHandle& file, const Superblock& superblock);

struct SetHeader {
  BackupSet set;
  std::uint64_t dataOffset = 0;
  std::uint64_t end = 0;
};

std::string EncodeSetHeader(const BackupSet& set, std::uint64_t offset);
// What the set takes in the file: its header and its files' chunks.
std::uint64_t StoredSetLength(const BackupSet& set);
// The whole header of the set at that offset, ending before visibleEnd; none when damaged.
std::optional<SetHeader> ReadSetHeader(const FileHandle& file, std::uint64_t offset,
                                       std::uint64_t visibleEnd);
// True when the superblock's sets follow one another to its end, each header whole.
bool SetsAreWhole(const FileHandle& file, const Superblock& superblock);

// A file's bytes as stored: its chunks with their checksums.
std::uint64_t StoredLength(std::uint64_t size);
std::size_t ChunkLength(std::uint64_t size, std::uint64_t done);
std::uint64_t ChunkSeed(std::uint64_t setOffset, std::size_t file, std::uint64_t chunk);
// A chunk is its checksum (kChunkHeader bytes) followed by length bytes.
void SealChunk(unsigned char* chunk, std::size_t length, std::uint64_t seed);
bool ChunkIsSound(const unsigned char* chunk, std::size_t length, std::uint64_t seed);
// A file's content checksum (BACKUP WITH CHECKSUM), taken chunk by chunk from 0.
std::uint64_t AddToContentChecksum(std::uint64_t sum, const unsigned char* data,
                                   std::size_t length);

}  // namespace platform::local::media
