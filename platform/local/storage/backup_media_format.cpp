// SPDX-License-Identifier: MIT
#include "platform/local/storage/backup_media_format.h"

#include <array>
#include <cstring>
#include <stdexcept>

#include "platform/local/storage/checksum.h"

namespace platform::local::media {

namespace {

// Turns backup sets and superblocks into bytes and back, and checks them on the way in. Reading
// starts at ReadSuperblock, whose end bounds ReadSetHeader; a header's own end is where the next
// set begins, which is how SetsAreWhole walks the media. No field is tagged in the bytes, so the
// encoding and decoding functions must keep the same order and widths. Damage inside a header
// travels as std::out_of_range and leaves ReadSetHeader as an empty result. Headers and chunks are
// checksummed with seeds made from their position, so intact bytes in the wrong place fail too.
constexpr std::array<char, 8> kSuperblockMagic = {'U', 'T', 'B', 'D', 'B', 'A', 'K', '2'};
// The same with the first set's offset after the three numbers.
constexpr std::array<char, 8> kMovedSuperblockMagic = {'U', 'T', 'B', 'D', 'B', 'A', 'K', '3'};
// Sets of the first format hold no kind, server or times, and checksums only when taken.
constexpr std::array<char, 4> kFirstSetMagic = {'U', 'S', 'E', 'T'};
constexpr std::array<char, 4> kSetMagic = {'U', 'S', 'T', '2'};
// Magic, three numbers and the checksum: 40 bytes, or 48 with the first set's offset.
constexpr std::size_t kSuperblockBytes = 8 + 3 * 8 + 8;
constexpr std::size_t kMovedSuperblockBytes = kSuperblockBytes + 8;
// Checked before the header's buffer is allocated, so a damaged length cannot ask for gigabytes.
constexpr std::uint32_t kLargestHeader = 16 << 20;
constexpr std::uint64_t kSuperblockSeed = 0x5355504552ULL;

// Lowest byte first: 0x0102 in 4 bytes becomes 02 01 00 00. Bits above the given width are
// dropped.
void PutNumber(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

// Starts from the last byte, so the first one ends up lowest. The caller must know that many bytes
// are there.
std::uint64_t GetNumber(const unsigned char* at, int bytes) {
  std::uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | at[i];
  return value;
}

void PutText(std::string& out, const std::string& text) {
  PutNumber(out, text.size(), 4);
  out += text;
}

// The flag byte keeps an absent text apart from an empty one, which is a 1 followed by a zero
// length.
void PutOptional(std::string& out, const std::optional<std::string>& text) {
  PutNumber(out, text ? 1 : 0, 1);
  if (text) PutText(out, *text);
}

// Reads a header's fields; any read past its end means the header is damaged.
class Fields {
 public:
  explicit Fields(const std::string& bytes) : bytes_(bytes) {}

  std::uint64_t Number(int size) {
    Need(static_cast<std::size_t>(size));
    const auto value = GetNumber(reinterpret_cast<const unsigned char*>(bytes_.data() + at_), size);
    at_ += static_cast<std::size_t>(size);
    return value;
  }
  std::string Text() {
    const auto size = static_cast<std::size_t>(Number(4));
    // Needed because substr would quietly return a shorter text when the length runs past the end.
    Need(size);
    std::string text = bytes_.substr(at_, size);
    at_ += size;
    return text;
  }
  std::optional<std::string> Optional() {
    if (Number(1) == 0) return std::nullopt;
    return Text();
  }
  std::size_t Count() {
    const auto count = static_cast<std::size_t>(Number(4));
    // Each counted entry takes at least one byte, so a count above the header's size can only be
    // damage.
    if (count > bytes_.size()) throw std::out_of_range("count");
    return count;
  }
  bool AtEnd() const { return at_ == bytes_.size(); }

 private:
  void Need(std::size_t size) const {
    // Subtracting cannot wrap, as at_ never passes the size; adding size to at_ could. With 4
    // bytes left, a request for 8 throws.
    if (size > bytes_.size() - at_) throw std::out_of_range("header");
  }

  // Only a reference, so the string must outlive this object.
  const std::string& bytes_;
  std::size_t at_ = 0;
};

BackupKind KindOf(std::uint64_t number) {
  for (const BackupKind kind :
       {BackupKind::kDatabase, BackupKind::kLog, BackupKind::kDifferential}) {
    if (static_cast<std::uint64_t>(kind) == number) return kind;
  }
  throw std::out_of_range("kind");
}

void DecodeChecksums(Fields& fields, BackupSet& set) {
  const std::size_t count = fields.Count();
  // There is either no checksum or one for each file, in file order, so the files must be decoded
  // first.
  if (count != 0 && count != set.files.size()) throw std::out_of_range("checksums");
  for (std::size_t i = 0; i < count; ++i) set.checksums.push_back(fields.Number(8));
}

BackupSet DecodeSet(const std::string& body, bool first) {
  Fields fields(body);
  BackupSet set;
  set.database = fields.Text();
  for (std::size_t i = fields.Count(); i > 0; --i) {
    BackupFileEntry file;
    file.logicalName = fields.Text();
    file.physicalName = fields.Text();
    file.type = fields.Text();
    file.fileGroup = fields.Optional();
    file.size = static_cast<std::int64_t>(fields.Number(8));
    file.maxSize = static_cast<std::int64_t>(fields.Number(8));
    // Below 2^63, StoredLength cannot wrap when it adds the chunk headers.
    if (file.size < 0) throw std::out_of_range("size");
    set.files.push_back(std::move(file));
  }
  for (std::size_t i = fields.Count(); i > 0; --i) {
    UserRecord user;
    user.name = fields.Text();
    user.loginSid = fields.Optional();
    set.users.push_back(std::move(user));
  }
  for (std::size_t i = fields.Count(); i > 0; --i) {
    RoleMemberRecord member;
    member.role = fields.Text();
    member.member = fields.Text();
    set.roleMembers.push_back(std::move(member));
  }
  if (first) {
    // A first-format header may end here; a checksum list follows only when bytes remain.
    if (!fields.AtEnd()) DecodeChecksums(fields, set);
  } else {
    DecodeChecksums(fields, set);
    set.kind = KindOf(fields.Number(1));
    set.serverVersion = fields.Text();
    set.serverName = fields.Text();
    set.started = static_cast<std::int64_t>(fields.Number(8));
    set.finished = static_cast<std::int64_t>(fields.Number(8));
  }
  // Bytes left over count as damage just as missing ones do, and a set without files is refused.
  if (!fields.AtEnd() || set.files.empty()) throw std::out_of_range("header");
  return set;
}

std::optional<Superblock> DecodeSuperblock(const unsigned char* slot) {
  const bool moved =
      std::memcmp(slot, kMovedSuperblockMagic.data(), kMovedSuperblockMagic.size()) == 0;
  if (!moved && std::memcmp(slot, kSuperblockMagic.data(), kSuperblockMagic.size()) != 0) {
    return {};
  }
  // The checksum covers all that precedes it: 32 bytes, or 40 when the offset is present.
  const std::size_t sealed = (moved ? kMovedSuperblockBytes : kSuperblockBytes) - 8;
  if (Checksum(slot, sealed, kSuperblockSeed) != GetNumber(slot + sealed, 8)) return {};
  return Superblock{GetNumber(slot + 8, 8), GetNumber(slot + 16, 8), GetNumber(slot + 24, 8),
                    moved ? GetNumber(slot + 32, 8) : kFirstSetOffset};
}

}  // namespace

std::optional<Superblock> ReadSuperblock(const FileHandle& file) {
  std::array<unsigned char, 2 * kSlotSize> slots{};
  if (file.ReadAt(0, slots.data(), slots.size()) != slots.size()) return std::nullopt;
  std::optional<Superblock> newest;
  for (std::uint64_t slot = 0; slot < 2; ++slot) {
    const auto found = DecodeSuperblock(slots.data() + slot * kSlotSize);
    // A half-written slot fails its checksum and leaves the other in force: with sequences 7 and 8
    // the 8 wins, and if it is torn, the 7.
    if (found && (!newest || found->sequence > newest->sequence)) newest = found;
  }
  // Tested on the newest only; when it fails, the older one is not tried.
  const bool placed = newest && newest->first >= kFirstSetOffset && newest->end >= newest->first;
  if (!placed || file.Size() < newest->end) return std::nullopt;
  return newest;
}

// Media whose sets start where they always did keep the earlier superblock, byte for byte.
void WriteSuperblock(FileHandle& file, const Superblock& superblock) {
  const bool moved = superblock.first != kFirstSetOffset;
  const auto& magic = moved ? kMovedSuperblockMagic : kSuperblockMagic;
  std::string slot(magic.data(), magic.size());
  PutNumber(slot, superblock.sequence, 8);
  PutNumber(slot, superblock.sets, 8);
  PutNumber(slot, superblock.end, 8);
  if (moved) PutNumber(slot, superblock.first, 8);
  // The sum is computed before PutNumber appends it, so it does not cover itself.
  PutNumber(slot, Checksum(slot.data(), slot.size(), kSuperblockSeed), 8);
  // Parity picks the slot: sequence 6 goes to 0, 7 to 512. Callers must raise the sequence by one
  // each time, or the write lands on the superblock in force.
  file.WriteAt((superblock.sequence % 2) * kSlotSize, slot.data(), slot.size());
}

// The offset must be where the header will be written, because it seeds the checksum that
// ReadSetHeader repeats.
std::string EncodeSetHeader(const BackupSet& set, std::uint64_t offset) {
  std::string body;
  PutText(body, set.database);
  PutNumber(body, set.files.size(), 4);
  for (const BackupFileEntry& file : set.files) {
    PutText(body, file.logicalName);
    PutText(body, file.physicalName);
    PutText(body, file.type);
    PutOptional(body, file.fileGroup);
    PutNumber(body, static_cast<std::uint64_t>(file.size), 8);
    PutNumber(body, static_cast<std::uint64_t>(file.maxSize), 8);
  }
  PutNumber(body, set.users.size(), 4);
  for (const UserRecord& user : set.users) {
    PutText(body, user.name);
    PutOptional(body, user.loginSid);
  }
  PutNumber(body, set.roleMembers.size(), 4);
  for (const RoleMemberRecord& member : set.roleMembers) {
    PutText(body, member.role);
    PutText(body, member.member);
  }
  // Written even when zero, since the second format always reads a count here.
  PutNumber(body, set.checksums.size(), 4);
  for (const std::uint64_t sum : set.checksums) PutNumber(body, sum, 8);
  PutNumber(body, static_cast<std::uint64_t>(set.kind), 1);
  PutText(body, set.serverVersion);
  PutText(body, set.serverName);
  PutNumber(body, static_cast<std::uint64_t>(set.started), 8);
  PutNumber(body, static_cast<std::uint64_t>(set.finished), 8);
  std::string header(kSetMagic.data(), kSetMagic.size());
  PutNumber(header, body.size(), 4);
  header += body;
  PutNumber(header, Checksum(body.data(), body.size(), offset), 8);
  return header;
}

std::optional<SetHeader> ReadSetHeader(const FileHandle& file, std::uint64_t offset,
                                       std::uint64_t visibleEnd) {
  std::array<unsigned char, 8> start{};
  if (offset + start.size() > visibleEnd || file.ReadAt(offset, start.data(), 8) != 8) return {};
  const bool first = std::memcmp(start.data(), kFirstSetMagic.data(), kFirstSetMagic.size()) == 0;
  if (!first && std::memcmp(start.data(), kSetMagic.data(), kSetMagic.size()) != 0) return {};
  const auto length = static_cast<std::uint32_t>(GetNumber(start.data() + 4, 4));
  // A header of 200 bytes at 4096 puts the data at 4096 + 8 + 200 + 8 = 4312.
  const std::uint64_t dataOffset = offset + 8 + length + 8;
  if (length > kLargestHeader || dataOffset > visibleEnd) return {};
  std::string body(length + 8, '\0');
  if (file.ReadAt(offset + 8, body.data(), body.size()) != body.size()) return {};
  const auto sealed = GetNumber(reinterpret_cast<const unsigned char*>(body.data() + length), 8);
  body.resize(length);
  if (Checksum(body.data(), body.size(), offset) != sealed) return {};
  SetHeader header;
  try {
    header.set = DecodeSet(body, first);
  } catch (const std::out_of_range&) {
    return {};
  }
  header.dataOffset = dataOffset;
  header.end = dataOffset;
  // Compared before adding: sizes that wrap past 2^64 would otherwise seem to fit.
  for (const BackupFileEntry& entry : header.set.files) {
    const std::uint64_t stored = StoredLength(static_cast<std::uint64_t>(entry.size));
    if (stored > visibleEnd - header.end) return {};
    header.end += stored;
  }
  return header;
}

std::uint64_t StoredSetLength(const BackupSet& set) {
  // The offset changes the checksum's value but not its width, so 0 gives the right length.
  std::uint64_t length = EncodeSetHeader(set, 0).size();
  for (const BackupFileEntry& entry : set.files) {
    length += StoredLength(static_cast<std::uint64_t>(entry.size));
  }
  return length;
}

// Reads headers only, not the chunks. With no sets it holds only if first equals end.
bool SetsAreWhole(const FileHandle& file, const Superblock& superblock) {
  std::uint64_t at = superblock.first;
  for (std::uint64_t set = 0; set < superblock.sets; ++set) {
    const auto header = ReadSetHeader(file, at, superblock.end);
    if (!header) return false;
    at = header->end;
  }
  return at == superblock.end;
}

// Rounds the chunks up: 1048577 bytes take two, so 1048593 are stored. An empty file takes none.
std::uint64_t StoredLength(std::uint64_t size) {
  const std::uint64_t chunks = (size + kChunkSize - 1) / kChunkSize;
  return size + chunks * kChunkHeader;
}

// The last chunk is what remains. done must not exceed size, or the subtraction wraps and yields a
// full chunk.
std::size_t ChunkLength(std::uint64_t size, std::uint64_t done) {
  return static_cast<std::size_t>(std::min<std::uint64_t>(kChunkSize, size - done));
}

// Mixes set, file and chunk number, so a chunk swapped with another fails its check. Stored chunks
// depend on this formula.
std::uint64_t ChunkSeed(std::uint64_t setOffset, std::size_t file, std::uint64_t chunk) {
  return setOffset ^ (static_cast<std::uint64_t>(file) << 56) ^ (chunk * 0x9E3779B97F4A7C15ULL);
}

// The data must already lie after the first kChunkHeader bytes; the sum goes in lowest byte first,
// as GetNumber reads it.
void SealChunk(unsigned char* chunk, std::size_t length, std::uint64_t seed) {
  std::uint64_t sum = Checksum(chunk + kChunkHeader, length, seed);
  for (std::size_t i = 0; i < kChunkHeader; ++i, sum >>= 8) {
    chunk[i] = static_cast<unsigned char>(sum & 0xff);
  }
}

bool ChunkIsSound(const unsigned char* chunk, std::size_t length, std::uint64_t seed) {
  return GetNumber(chunk, 8) == Checksum(chunk + kChunkHeader, length, seed);
}

// The sum so far seeds the next step, so the result depends on the chunks' order and sizes; a
// later check must split the content the same way.
std::uint64_t AddToContentChecksum(std::uint64_t sum, const unsigned char* data,
                                   std::size_t length) {
  return Checksum(data, length, sum);
}

}  // namespace platform::local::media
