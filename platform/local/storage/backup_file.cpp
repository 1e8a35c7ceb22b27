#include "platform/local/storage/backup_file.h"

#include <sodium.h>

#include <array>
#include <memory>
#include <random>
#include <system_error>

#include "platform/local/engine/server_error.h"

namespace platform::local {

namespace {

constexpr const char* kMagic = "UTILBD BACKUP CONTAINER";
constexpr std::int64_t kFormatVersion = 1;

constexpr const char* kSchema = R"sql(
CREATE TABLE container(magic TEXT NOT NULL, version INTEGER NOT NULL);
CREATE TABLE backup_sets(position INTEGER PRIMARY KEY, database_name TEXT NOT NULL,
                         checksum TEXT NOT NULL);
CREATE TABLE backup_files(set_position INTEGER NOT NULL, file_order INTEGER NOT NULL,
                          logical_name TEXT NOT NULL, physical_name TEXT NOT NULL,
                          type TEXT NOT NULL, file_group TEXT, size INTEGER NOT NULL,
                          max_size INTEGER NOT NULL, content BLOB NOT NULL,
                          PRIMARY KEY(set_position, file_order));
CREATE TABLE backup_users(set_position INTEGER NOT NULL, name TEXT NOT NULL, login_sid TEXT);
CREATE TABLE backup_role_members(set_position INTEGER NOT NULL, role TEXT NOT NULL,
                                 member TEXT NOT NULL);
)sql";

// SHA-256 over every field of the set, each preceded by its length.
class SetChecksum {
 public:
  SetChecksum() { crypto_hash_sha256_init(&state_); }

  void Add(const std::string& text) {
    Add(reinterpret_cast<const unsigned char*>(text.data()), text.size());
  }
  void Add(const Bytes& bytes) { Add(bytes.data(), bytes.size()); }
  void Add(const std::optional<std::string>& text) {
    Add(std::string(text ? "1" : "0"));
    if (text) Add(*text);
  }
  void Add(std::int64_t number) { Add(std::to_string(number)); }

  std::string Hex() {
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256_final(&state_, digest.data());
    std::array<char, 2 * crypto_hash_sha256_BYTES + 1> hex{};
    sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
    return hex.data();
  }

 private:
  void Add(const unsigned char* data, std::size_t size) {
    const std::string length = std::to_string(size) + ":";
    crypto_hash_sha256_update(&state_, reinterpret_cast<const unsigned char*>(length.data()),
                              length.size());
    crypto_hash_sha256_update(&state_, data, size);
  }

  crypto_hash_sha256_state state_{};
};

std::string ChecksumOf(const BackupSet& set) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
  SetChecksum checksum;
  checksum.Add(set.database);
  for (const BackupFileEntry& file : set.files) {
    checksum.Add(file.logicalName);
    checksum.Add(file.physicalName);
    checksum.Add(file.type);
    checksum.Add(file.fileGroup);
    checksum.Add(file.size);
    checksum.Add(file.maxSize);
    checksum.Add(file.content);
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

bool HasMagic(SqliteDatabase& container) {
  auto query = container.Prepare("SELECT magic, version FROM container");
  return query.Step() && query.Text(0) == kMagic && query.Integer(1) == kFormatVersion;
}

void WriteSet(SqliteDatabase& container, std::int64_t position, const BackupSet& set) {
  auto header = container.Prepare("INSERT INTO backup_sets VALUES(?1, ?2, ?3)");
  header.Bind(1, position).Bind(2, set.database).Bind(3, ChecksumOf(set));
  header.Step();
  std::int64_t order = 0;
  for (const BackupFileEntry& file : set.files) {
    auto insert =
        container.Prepare("INSERT INTO backup_files VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    insert.Bind(1, position).Bind(2, order++).Bind(3, file.logicalName).Bind(4, file.physicalName);
    insert.Bind(5, file.type).Bind(6, file.fileGroup).Bind(7, file.size).Bind(8, file.maxSize);
    insert.BindBlob(9, file.content);
    insert.Step();
  }
  for (const UserRecord& user : set.users) {
    auto insert = container.Prepare("INSERT INTO backup_users VALUES(?1, ?2, ?3)");
    insert.Bind(1, position).Bind(2, user.name).Bind(3, user.loginSid);
    insert.Step();
  }
  for (const RoleMemberRecord& member : set.roleMembers) {
    auto insert = container.Prepare("INSERT INTO backup_role_members VALUES(?1, ?2, ?3)");
    insert.Bind(1, position).Bind(2, member.role).Bind(3, member.member);
    insert.Step();
  }
}

std::int64_t NextPosition(SqliteDatabase& container) {
  auto query = container.Prepare("SELECT COALESCE(MAX(position), 0) + 1 FROM backup_sets");
  query.Step();
  return query.Integer(0);
}

std::filesystem::path TemporaryBeside(const std::filesystem::path& file) {
  std::random_device random;
  return file.string() + ".part" + std::to_string(random());
}

// A new file is written under a temporary name and renamed into place once whole.
void CreateContainer(const std::filesystem::path& file, const BackupSet& set) {
  const std::filesystem::path temporary = TemporaryBeside(file);
  try {
    {
      SqliteDatabase container(temporary, SqliteDatabase::Mode::kReadWriteCreate);
      SqliteTransaction transaction(container, SqliteTransaction::Kind::kWrite);
      container.Execute(kSchema);
      auto magic = container.Prepare("INSERT INTO container VALUES(?1, ?2)");
      magic.Bind(1, std::string(kMagic)).Bind(2, kFormatVersion);
      magic.Step();
      WriteSet(container, 1, set);
      transaction.Commit();
    }
    std::filesystem::rename(temporary, file);
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    throw;
  }
}

BackupSet ReadSet(SqliteDatabase& container, std::int64_t position) {
  auto header =
      container.Prepare("SELECT database_name, checksum FROM backup_sets WHERE position = ?1");
  header.Bind(1, position);
  if (!header.Step()) throw std::runtime_error("no backup set");
  BackupSet set;
  set.database = header.Text(0);
  auto files = container.Prepare(
      "SELECT logical_name, physical_name, type, file_group, size, max_size, content "
      "FROM backup_files WHERE set_position = ?1 ORDER BY file_order");
  files.Bind(1, position);
  while (files.Step()) {
    set.files.push_back({files.Text(0), files.Text(1), files.Text(2), files.OptionalText(3),
                         files.Integer(4), files.Integer(5), files.Blob(6)});
  }
  auto users = container.Prepare(
      "SELECT name, login_sid FROM backup_users WHERE set_position = ?1 ORDER BY rowid");
  users.Bind(1, position);
  while (users.Step()) set.users.push_back({users.Text(0), users.OptionalText(1)});
  auto members = container.Prepare(
      "SELECT role, member FROM backup_role_members WHERE set_position = ?1 ORDER BY rowid");
  members.Bind(1, position);
  while (members.Step()) set.roleMembers.push_back({members.Text(0), members.Text(1)});
  if (set.files.empty() || ChecksumOf(set) != header.Text(1)) {
    throw std::runtime_error("checksum mismatch");
  }
  return set;
}

std::unique_ptr<SqliteDatabase> OpenContainer(const std::filesystem::path& file,
                                              const std::string& shownPath, bool readOnly) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) {
    throw errors::CannotOpenBackupDevice(shownPath);
  }
  try {
    return std::make_unique<SqliteDatabase>(
        file, readOnly ? SqliteDatabase::Mode::kReadOnly : SqliteDatabase::Mode::kReadWriteCreate);
  } catch (const SqliteError&) {
    throw errors::CannotOpenBackupDevice(shownPath);
  }
}

}  // namespace

int AppendBackupSet(const std::filesystem::path& file, const std::string& shownPath,
                    const BackupSet& set) {
  if (!std::filesystem::exists(file)) {
    try {
      CreateContainer(file, set);
    } catch (const std::exception&) {
      throw errors::CannotOpenBackupDevice(shownPath);
    }
    return 1;
  }
  const auto container = OpenContainer(file, shownPath, false);
  try {
    SqliteTransaction transaction(*container, SqliteTransaction::Kind::kWrite);
    if (!HasMagic(*container)) throw std::runtime_error("foreign file");
    ReadSet(*container, 1);
    const std::int64_t position = NextPosition(*container);
    WriteSet(*container, position, set);
    transaction.Commit();
    return static_cast<int>(position);
  } catch (const std::exception&) {
    throw errors::NotABackup(shownPath);
  }
}

BackupSet ReadFirstBackupSet(const std::filesystem::path& file, const std::string& shownPath) {
  const auto container = OpenContainer(file, shownPath, true);
  try {
    SqliteTransaction transaction(*container, SqliteTransaction::Kind::kRead);
    if (!HasMagic(*container)) throw std::runtime_error("foreign file");
    return ReadSet(*container, 1);
  } catch (const std::exception&) {
    throw errors::NotABackup(shownPath);
  }
}

}  // namespace platform::local
