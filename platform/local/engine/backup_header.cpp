// SPDX-License-Identifier: MIT
#include "platform/local/engine/backup_header.h"

#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>

#include "platform/local/storage/backup_media_format.h"
#include "platform/local/storage/server_error.h"
#include "platform/local/storage/server_identity.h"

namespace platform::local {

namespace {

using Value = std::optional<std::string>;

// The on-disk structure version of the databases each server writes.
int StructureVersion(const ProductVersion& version) {
  // Major 10 covers two on-disk versions told apart by the minor: 10.50 gives 661 and 10.0 gives
  // 655. A major with no case of its own, such as 16, takes the default.
  switch (version.major) {
    case 8:
      return 539;
    case 9:
      return 611;
    case 10:
      return version.minor >= 50 ? 661 : 655;
    case 11:
      return 706;
    case 12:
      return 782;
    case 13:
      return 852;
    case 14:
      return 869;
    case 15:
      return 904;
    default:
      return 957;
  }
}

// As the server's messages write a version: "10.50.1600".
std::string Shown(const ProductVersion& version) {
  // The minor is padded to two digits, so 9.0.1399 reads "9.00.1399". snprintf cuts text that is
  // too long for the buffer and still terminates it.
  char text[32];
  std::snprintf(text, sizeof text, "%d.%02d.%d", version.major, version.minor, version.build);
  return text;
}

// The build is left out on purpose of the comparison: 10.50.4000 is not newer than 10.50.1600,
// while 10.50 is newer than 10.0 because the majors tie and 50 > 0. Equal versions are not newer
// either.
bool Newer(const ProductVersion& left, const ProductVersion& right) {
  return left.major != right.major ? left.major > right.major : left.minor > right.minor;
}

// A datetime as the server's text of it, in the local time of the server.
Value DateTime(std::int64_t seconds) {
  // Zero stands for a time the set does not record and becomes NULL; without this test it would be
  // shown as a date around the start of 1970.
  if (seconds == 0) return std::nullopt;
  const auto time = static_cast<std::time_t>(seconds);
  std::tm local{};
#ifdef _WIN32
  // The two platform calls take their arguments in opposite order. Both fill the caller's own
  // struct, not a buffer shared between threads as plain localtime does.
  localtime_s(&local, &time);
#else
  localtime_r(&time, &local);
#endif
  char text[32];
  // The set's times are whole seconds, so the milliseconds are always written as .000.
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S.000", &local);
  return text;
}

// What a column's function may draw on. The set is held by reference, so a context must not
// outlive the PlacedSet it was built from; HeaderRows makes one for each set and drops it at the
// end of the row.
struct HeaderContext {
  int position;
  const BackupSet& set;
  ProductVersion madeBy;
};

std::string Bit(bool value) {
  return value ? "1" : "0";
}

// kDatabase leaves the switch for the return below it. With no default label, a compiler that
// warns about unhandled enumerators will point here when a new kind is added.
std::string TypeDescription(BackupKind kind) {
  switch (kind) {
    case BackupKind::kLog:
      return "Transaction Log";
    case BackupKind::kDifferential:
      return "Database Differential";
    case BackupKind::kDatabase:
      break;
  }
  return "Database";
}

// One column of the answer: its name, the server version that brought it in and the function that
// works out its cell. A cell is text, or nullopt for NULL.
struct HeaderColumn {
  const char* name;
  int since;  // the first major version whose HEADERONLY has it
  std::function<Value(const HeaderContext&)> value;
};

Value None(const HeaderContext&) {
  return std::nullopt;
}

Value Zero(const HeaderContext&) {
  return "0";
}

// Serves both BackupSize and CompressedBackupSize, so the two are equal in each row, in keeping
// with Compressed being 0.
Value Size(const HeaderContext& header) {
  return std::to_string(media::StoredSetLength(header.set));
}

// What the stand-in does not keep (LSNs, GUIDs, the user) is NULL; the rest is what the set
// records or what a database of that server is by default.
const std::vector<HeaderColumn>& HeaderColumns() {
  // Built on the first call and shared from then on. The order of the entries is the order of the
  // columns clients see, so a new column goes where the server has it, with the right major
  // version: a server of major 10 shows CompressedBackupSize (10) but not Containment (11).
  static const std::vector<HeaderColumn> columns = {
      {"BackupName", 8, None},
      {"BackupDescription", 8, None},
      {"BackupType", 8,
       [](const HeaderContext& h) -> Value {
         // The enumerator's number goes out as it is, so renumbering BackupKind would change what
         // clients read here.
         return std::to_string(static_cast<int>(h.set.kind));
       }},
      {"ExpirationDate", 8, None},
      {"Compressed", 8, Zero},
      {"Position", 8, [](const HeaderContext& h) -> Value { return std::to_string(h.position); }},
      {"DeviceType", 8, [](const HeaderContext&) -> Value { return "2"; }},
      {"UserName", 8, None},
      {"ServerName", 8,
       [](const HeaderContext& h) -> Value {
         return h.set.serverName.empty() ? Value() : Value(h.set.serverName);
       }},
      {"DatabaseName", 8, [](const HeaderContext& h) -> Value { return h.set.database; }},
      {"DatabaseVersion", 8,
       [](const HeaderContext& h) -> Value { return std::to_string(StructureVersion(h.madeBy)); }},
      {"DatabaseCreationDate", 8, None},
      {"BackupSize", 8, Size},
      {"FirstLSN", 8, None},
      {"LastLSN", 8, None},
      {"CheckpointLSN", 8, None},
      {"DatabaseBackupLSN", 8, None},
      {"BackupStartDate", 8, [](const HeaderContext& h) { return DateTime(h.set.started); }},
      {"BackupFinishDate", 8, [](const HeaderContext& h) { return DateTime(h.set.finished); }},
      {"SortOrder", 8, [](const HeaderContext&) -> Value { return "52"; }},
      {"CodePage", 8, [](const HeaderContext&) -> Value { return "1252"; }},
      {"UnicodeLocaleId", 8, [](const HeaderContext&) -> Value { return "1033"; }},
      {"UnicodeComparisonStyle", 8, [](const HeaderContext&) -> Value { return "196609"; }},
      {"CompatibilityLevel", 8,
       [](const HeaderContext& h) -> Value { return std::to_string(h.madeBy.major * 10); }},
      {"SoftwareVendorId", 8, [](const HeaderContext&) -> Value { return "4608"; }},
      {"SoftwareVersionMajor", 8,
       [](const HeaderContext& h) -> Value { return std::to_string(h.madeBy.major); }},
      {"SoftwareVersionMinor", 8,
       [](const HeaderContext& h) -> Value { return std::to_string(h.madeBy.minor); }},
      {"SoftwareVersionBuild", 8,
       [](const HeaderContext& h) -> Value { return std::to_string(h.madeBy.build); }},
      {"MachineName", 8,
       [](const HeaderContext& h) -> Value {
         // The part before the backslash of a named instance: "HOST\INST" gives "HOST". Without a
         // backslash find returns npos and substr keeps the whole name. An empty result is shown
         // as NULL.
         const std::string machine = h.set.serverName.substr(0, h.set.serverName.find('\\'));
         return machine.empty() ? Value() : Value(machine);
       }},
      {"Flags", 8,
       [](const HeaderContext& h) -> Value { return h.set.checksums.empty() ? "0" : "16"; }},
      {"BindingID", 8, None},
      {"RecoveryForkID", 8, None},
      {"Collation", 8,
       [](const HeaderContext&) -> Value { return "SQL_Latin1_General_CP1_CI_AS"; }},
      {"FamilyGUID", 9, None},
      {"HasBulkLoggedData", 9, Zero},
      {"IsSnapshot", 9, Zero},
      {"IsReadOnly", 9, Zero},
      {"IsSingleUser", 9, Zero},
      {"HasBackupChecksums", 9,
       [](const HeaderContext& h) -> Value { return Bit(!h.set.checksums.empty()); }},
      {"IsDamaged", 9, Zero},
      {"BeginsLogChain", 9, Zero},
      {"HasIncompleteMetaData", 9, Zero},
      {"IsForceOffline", 9, Zero},
      {"IsCopyOnly", 9, Zero},
      {"FirstRecoveryForkID", 9, None},
      {"ForkPointLSN", 9, None},
      {"RecoveryModel", 9, [](const HeaderContext&) -> Value { return "FULL"; }},
      {"DifferentialBaseLSN", 9, None},
      {"DifferentialBaseGUID", 9, None},
      {"BackupTypeDescription", 9,
       [](const HeaderContext& h) -> Value { return TypeDescription(h.set.kind); }},
      {"BackupSetGUID", 9, None},
      {"CompressedBackupSize", 10, Size},
      {"Containment", 11, Zero},
      {"KeyAlgorithm", 12, None},
      {"EncryptorThumbprint", 12, None},
      {"EncryptorType", 12, None},
      {"LastValidRestoreTime", 16, None},
      {"TimeZone", 16, None},
      {"CompressionAlgorithm", 16, None},
  };
  return columns;
}

// Reads the instance's identity afresh on each call, so the answer follows the instance's present
// version.
ProductVersion Running(const std::filesystem::path& instance) {
  return common::ParseProductVersion(ReadServerIdentity(instance).productVersion);
}

}  // namespace

// When the set names no version the result equals Running, so RefuseNewerServersSet lets such a
// set through.
ProductVersion MadeBy(const std::filesystem::path& instance, const BackupSet& set) {
  return set.serverVersion.empty() ? Running(instance)
                                   : common::ParseProductVersion(set.serverVersion);
}

void RefuseNewerServersSet(const std::filesystem::path& instance, const BackupSet& set) {
  const ProductVersion running = Running(instance);
  const ProductVersion madeBy = MadeBy(instance, set);
  if (!Newer(madeBy, running)) return;
  // For a set of 10.50 on a server of 10.0 the message carries both versions as text and the
  // structure versions 661 and 655.
  throw errors::NewerServersBackup(running.major, Shown(madeBy), Shown(running),
                                   StructureVersion(madeBy), StructureVersion(running));
}

platform::RowSet HeaderRows(const std::filesystem::path& instance,
                            const std::vector<PlacedSet>& sets) {
  // The columns depend on the server that reads, not on the one that made the set: a set made by
  // major 9 and read by major 12 has the columns of 12.
  const int reader = Running(instance).major;
  platform::RowSet rows;
  for (const HeaderColumn& column : HeaderColumns()) {
    if (column.since <= reader) rows.columns.push_back(column.name);
  }
  for (const PlacedSet& placed : sets) {
    const HeaderContext header{placed.position, placed.set, MadeBy(instance, placed.set)};
    // The reference stays good while the row is filled, because the next row is added only in the
    // next round.
    auto& row = rows.rows.emplace_back();
    for (const HeaderColumn& column : HeaderColumns()) {
      // This must be the same test as the one that chose the column names above, or cells would
      // slide under the wrong names.
      if (column.since <= reader) row.push_back(column.value(header));
    }
  }
  return rows;
}

}  // namespace platform::local
