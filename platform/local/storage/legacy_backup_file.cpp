// SPDX-License-Identifier: MIT
#include "platform/local/storage/legacy_backup_file.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <fstream>

#include "platform/local/storage/server_error.h"

namespace platform::local {

namespace {

// Reads a backup set out of a SQLite container and accepts it only when its contents agree with
// the stored checksum. ReadLegacyBackupSet opens the file, checks the container's magic and
// version, and lets ReadSet load the rows, which ChecksumOf then hashes through SetChecksum in a
// fixed field order. That order, the row order of the queries and the length prefixes all feed the
// digest, so changing one of them makes existing backups fail.
constexpr const char* kMagic = "UTILBD BACKUP CONTAINER";
constexpr std::int64_t kFormatVersion = 1;

// SHA-256 over every field of the set, each preceded by its length.
class SetChecksum {
 public:
  SetChecksum() { crypto_hash_sha256_init(&state_); }

  void Add(const std::string& text) {
    Add(reinterpret_cast<const unsigned char*>(text.data()), text.size());
  }
  void Add(const Bytes& bytes) { Add(bytes.data(), bytes.size()); }
  void Add(const std::optional<std::string>& text) {
    // The marker keeps a missing value apart from an empty one: missing feeds "1:0", while an
    // empty string feeds "1:1" and then "0:".
    Add(std::string(text ? "1" : "0"));
    if (text) Add(*text);
  }
  // Numbers are hashed as decimal text, so byte order plays no part: 42 feeds "2:42".
  void Add(std::int64_t number) { Add(std::to_string(number)); }

  // Finishes the hash state, so it can be called once and nothing may be added afterwards.
  std::string Hex() {
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256_final(&state_, digest.data());
    std::array<char, 2 * crypto_hash_sha256_BYTES + 1> hex{};
    sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
    return hex.data();
  }

 private:
  // The length keeps neighbouring fields from running together: "ab" and "c" feed "2:ab1:c", but
  // "a" and "bc" feed "1:a2:bc".
  void Add(const unsigned char* data, std::size_t size) {
    const std::string length = std::to_string(size) + ":";
    crypto_hash_sha256_update(&state_, reinterpret_cast<const unsigned char*>(length.data()),
                              length.size());
    crypto_hash_sha256_update(&state_, data, size);
  }

  crypto_hash_sha256_state state_{};
};

std::string ChecksumOf(const LegacyBackupSet& legacy) {
  const BackupSet& set = legacy.set;
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
  SetChecksum checksum;
  checksum.Add(set.database);
  // Needs one entry in contents for each file, at the same index; ReadSet fills both lists in the
  // same pass.
  for (std::size_t i = 0; i < set.files.size(); ++i) {
    const BackupFileEntry& file = set.files[i];
    checksum.Add(file.logicalName);
    checksum.Add(file.physicalName);
    checksum.Add(file.type);
    checksum.Add(file.fileGroup);
    checksum.Add(file.size);
    checksum.Add(file.maxSize);
    checksum.Add(legacy.contents[i]);
  }
  for (const UserRecord& user : set.users) {
    checksum.Add(user.name);
    checksum.Add(user.loginSid);
  }
  for (const RoleMemberRecord& member : set.roleMembers) {
    checksum.Add(member.role);
    checksum.Add(member.member);
  }
  return checksum.Hex();
}

// An empty container table fails at Step, before a column is read.
bool HasMagic(SqliteDatabase& container) {
  auto query = container.Prepare("SELECT magic, version FROM container");
  return query.Step() && query.Text(0) == kMagic && query.Integer(1) == kFormatVersion;
}

LegacyBackupSet ReadSet(SqliteDatabase& container, std::int64_t position) {
  auto header =
      container.Prepare("SELECT database_name, checksum FROM backup_sets WHERE position = ?1");
  header.Bind(1, position);
  if (!header.Step()) throw std::runtime_error("no backup set");
  LegacyBackupSet legacy;
  BackupSet& set = legacy.set;
  set.database = header.Text(0);
  auto files = container.Prepare(
      "SELECT logical_name, physical_name, type, file_group, size, max_size, content "
      "FROM backup_files WHERE set_position = ?1 ORDER BY file_order");
  files.Bind(1, position);
  while (files.Step()) {
    set.files.push_back({files.Text(0), files.Text(1), files.Text(2), files.OptionalText(3),
                         files.Integer(4), files.Integer(5)});
    legacy.contents.push_back(files.Blob(6));
  }
  auto users = container.Prepare(
      "SELECT name, login_sid FROM backup_users WHERE set_position = ?1 ORDER BY rowid");
  users.Bind(1, position);
  while (users.Step()) set.users.push_back({users.Text(0), users.OptionalText(1)});
  auto members = container.Prepare(
      "SELECT role, member FROM backup_role_members WHERE set_position = ?1 ORDER BY rowid");
  members.Bind(1, position);
  while (members.Step()) set.roleMembers.push_back({members.Text(0), members.Text(1)});
  // The header query has stayed on its row until now, so its checksum can still be read. A set
  // without files is refused even if its checksum agrees.
  if (set.files.empty() || ChecksumOf(legacy) != header.Text(1)) {
    throw std::runtime_error("checksum mismatch");
  }
  // The checksum proves no size: one that is not its content's would pass for any other.
  for (std::size_t i = 0; i < set.files.size(); ++i) {
    // A file recorded as 8192 bytes whose content holds 8000 is refused here.
    if (set.files[i].size != static_cast<std::int64_t>(legacy.contents[i].size())) {
      throw std::runtime_error("size mismatch");
    }
  }
  return legacy;
}

}  // namespace

bool IsLegacyBackupFile(const std::filesystem::path& file) {
  static constexpr char kSqliteHeader[] = "SQLite format 3";
  // The array is 16 bytes long, counting the terminating zero, which is itself part of SQLite's
  // file header. A shorter or unreadable file fails the read, so the result is false.
  std::array<char, sizeof kSqliteHeader> start{};
  std::ifstream in(file, std::ios::binary);
  in.read(start.data(), start.size());
  return in && std::equal(start.begin(), start.end(), kSqliteHeader);
}

LegacyBackupSet ReadLegacyBackupSet(const std::filesystem::path& file,
                                    const std::string& shownPath) {
  try {
    SqliteDatabase container(file, SqliteDatabase::Mode::kReadOnly);
    // One read transaction around all the queries makes them see the same state of the container.
    SqliteTransaction transaction(container, SqliteTransaction::Kind::kRead);
    if (!HasMagic(container)) throw std::runtime_error("foreign file");
    return ReadSet(container, 1);
  } catch (const std::exception&) {
    // Whatever standard exception was thrown, from a failed open to a checksum mismatch, the
    // caller gets this one error, naming shownPath and not the file actually opened.
    throw errors::NotABackup(shownPath);
  }
}

}  // namespace platform::local
