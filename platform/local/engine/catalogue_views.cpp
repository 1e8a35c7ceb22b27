// SPDX-License-Identifier: MIT
#include "platform/local/engine/catalogue_views.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string_view>
#include <system_error>

#include "common/text.h"
#include "platform/local/storage/name_collation.h"
#include "platform/local/storage/server_error.h"
#include "platform/os/utf8_path.h"

namespace platform::local {
namespace {

using Kind = SqlType::Kind;
using Row = std::vector<std::optional<std::string>>;

// Types shared by the column lists below. The second value is a length in characters for text and
// a size in bytes for the integers.
constexpr SqlType kSysname{Kind::kNVarChar, 128};
constexpr SqlType kTinyInt{Kind::kTinyInt, 1};
constexpr SqlType kSmallInt{Kind::kSmallInt, 2};
constexpr SqlType kInt{Kind::kInt, 4};
constexpr SqlType kBit{Kind::kBit, 1};
constexpr SqlType kSid{Kind::kVarBinary, 85};
constexpr SqlType kDescription{Kind::kNVarChar, 60};
constexpr SqlType kPath{Kind::kNVarChar, 260};
// Pages divides file sizes by this, because the views give sizes in pages and not in bytes.
constexpr std::int64_t kPageBytes = 8192;
// The first principal_id given to a login other than sa, which has 1.
constexpr std::int64_t kFirstPrincipal = 256;

// The numbers of these enumerators name the temporary tables in TableOf. They may be reordered
// freely, as each table is made anew before use.
enum class ViewKind {
  kSysDatabases,
  kSysAltFiles,
  kSysFiles,
  kSysLogins,
  kDatabases,
  kMasterFiles,
  kServerPrincipals
};

bool Is(const std::string& text, std::string_view word) {
  return common::EqualsIgnoringAsciiCase(text, word);
}

// Being noreturn, it lets Resolve end with this call and no return value.
[[noreturn]] void NoSuchView(const TableName& name) {
  throw errors::InvalidObjectName(name.written);
}

// sysdatabases and its kin live in master on 2000 and are seen from every database after.
ViewKind Resolve(const TableName& name, int major, const std::string& currentDatabase) {
  // Picks the view for a name or raises an error. With Sales as the current database, plain
  // "sysdatabases" is unknown on major 8, while "master..sysdatabases" is found; on major 9 and
  // later both are. "sys.databases" is found from 9 on and unknown on 8.
  const std::string database = name.database.empty() ? currentDatabase : name.database;
  const bool inMaster = Is(database, "master");
  // A schema left out, as in "master..sysdatabases", counts as dbo.
  const bool dbo = name.schema.empty() || Is(name.schema, "dbo");
  const bool sys = Is(name.schema, "sys");
  // Tested apart from the server tables because it describes one database and so, on 2000 too,
  // need not be asked for in master.
  if (Is(name.object, "sysfiles") && (dbo || (sys && major > 8))) return ViewKind::kSysFiles;
  constexpr std::array<std::pair<std::string_view, ViewKind>, 3> kServerTables = {{
      {"sysdatabases", ViewKind::kSysDatabases},
      {"sysaltfiles", ViewKind::kSysAltFiles},
      {"syslogins", ViewKind::kSysLogins},
  }};
  for (const auto& [object, kind] : kServerTables) {
    if (!Is(name.object, object)) continue;
    if (major == 8 && dbo && inMaster) return kind;
    if (major > 8 && (dbo || sys)) return kind;
  }
  constexpr std::array<std::pair<std::string_view, ViewKind>, 3> kCatalogViews = {{
      {"databases", ViewKind::kDatabases},
      {"master_files", ViewKind::kMasterFiles},
      {"server_principals", ViewKind::kServerPrincipals},
  }};
  for (const auto& [object, kind] : kCatalogViews) {
    // These need the sys schema spelled out: plain "databases" does not reach them.
    if (major > 8 && sys && Is(name.object, object)) return kind;
  }
  NoSuchView(name);
}

// The order of the columns is a contract with RowsOf and FileRows: Fill matches cells to columns
// by position only, so a column added here needs its cell at the same place there.
std::vector<ViewColumn> ColumnsOf(ViewKind kind, int major) {
  // 2000's system tables hold their file names in nchar.
  const SqlType fileName = major == 8 ? SqlType{Kind::kNChar, 260} : kPath;
  const SqlType logicalName = major == 8 ? SqlType{Kind::kNChar, 128} : kSysname;
  switch (kind) {
    case ViewKind::kSysDatabases:
      return {{"name", kSysname},    {"dbid", kSmallInt},     {"sid", kSid},
              {"mode", kSmallInt},   {"status", kInt},        {"status2", kInt},
              {"category", kInt},    {"cmptlevel", kTinyInt}, {"filename", kPath},
              {"version", kSmallInt}};
    case ViewKind::kSysAltFiles:
    case ViewKind::kSysFiles: {
      std::vector<ViewColumn> columns = {
          {"fileid", kSmallInt}, {"groupid", kSmallInt}, {"size", kInt}, {"maxsize", kInt},
          {"growth", kInt},      {"status", kInt},       {"perf", kInt}};
      // The two file views differ only in dbid, which stands between perf and name; FileRows
      // inserts its cell at the same point.
      if (kind == ViewKind::kSysAltFiles) columns.push_back({"dbid", kSmallInt});
      columns.push_back({"name", logicalName});
      columns.push_back({"filename", fileName});
      return columns;
    }
    case ViewKind::kSysLogins:
      return {{"sid", kSid},        {"status", kSmallInt},  {"name", kSysname},
              {"dbname", kSysname}, {"language", kSysname}, {"denylogin", kInt},
              {"hasaccess", kInt},  {"isntname", kInt},     {"isntgroup", kInt},
              {"isntuser", kInt},   {"sysadmin", kInt},     {"loginname", kSysname}};
    case ViewKind::kDatabases:
      return {{"name", kSysname},
              {"database_id", kInt},
              {"source_database_id", kInt},
              {"owner_sid", kSid},
              {"compatibility_level", kTinyInt},
              {"collation_name", kSysname},
              {"user_access", kTinyInt},
              {"user_access_desc", kDescription},
              {"is_read_only", kBit},
              {"state", kTinyInt},
              {"state_desc", kDescription},
              {"recovery_model", kTinyInt},
              {"recovery_model_desc", kDescription}};
    case ViewKind::kMasterFiles:
      return {{"database_id", kInt},        {"file_id", kInt},
              {"type", kTinyInt},           {"type_desc", kDescription},
              {"data_space_id", kInt},      {"name", kSysname},
              {"physical_name", kPath},     {"state", kTinyInt},
              {"state_desc", kDescription}, {"size", kInt},
              {"max_size", kInt},           {"growth", kInt},
              {"is_percent_growth", kBit}};
    case ViewKind::kServerPrincipals:
      return {{"name", kSysname},
              {"principal_id", kInt},
              {"sid", kSid},
              {"type", {Kind::kChar, 1}},
              {"type_desc", kDescription},
              {"is_disabled", kBit},
              {"default_database_name", kSysname},
              {"default_language_name", kSysname}};
  }
  // Not reached for the enumerators above; it gives the function a value to return after the
  // switch.
  return {};
}

// A database with the id the views show for it. The id is worked out for each query and not
// stored.
struct Numbered {
  DatabaseRecord record;
  int id;
};

// master 1, tempdb 2, model 3, msdb 4, then the others from 5 in the order they were made.
std::vector<Numbered> NumberedDatabases(Catalogue& catalogue) {
  constexpr std::array<std::string_view, 4> kSystemOrder = {"master", "tempdb", "model", "msdb"};
  std::map<std::string, int> ids;  // by the name as the catalogue stores it
  // With Sales and then Hr made after the system databases, Sales gets 5 and Hr 6. Should Sales
  // leave the list, Hr becomes 5, so ids must not be kept between queries.
  int next = 5;
  for (const std::string& name : catalogue.DatabaseNamesInCreationOrder()) {
    int id = 0;
    for (std::size_t i = 0; i < kSystemOrder.size(); ++i) {
      // An id still 0 after this loop means the name is not one of the four system databases, and
      // it takes the next free number.
      if (Is(name, kSystemOrder[i])) id = static_cast<int>(i) + 1;
    }
    ids[name] = id == 0 ? next++ : id;
  }
  std::vector<Numbered> numbered;
  for (DatabaseRecord& record : catalogue.Databases()) {
    // Both lists come from the same catalogue. A record whose name is missing from the first would
    // get 0 here and sort ahead of master.
    const int id = ids[record.name];
    numbered.push_back({std::move(record), id});
  }
  // Without ORDER BY the server gives them in the order of their ids.
  std::sort(numbered.begin(), numbered.end(),
            [](const Numbered& left, const Numbered& right) { return left.id < right.id; });
  return numbered;
}

// Counts whole pages, rounding down: 16384 bytes give 2 and 8191 give 0. A file that cannot be
// read counts as 0, so one missing file does not fail the query for all the others.
std::string Pages(const std::string& path) {
  std::error_code error;
  const auto bytes = std::filesystem::file_size(platform::os::Utf8Path(path), error);
  return std::to_string(error ? 0 : static_cast<std::int64_t>(bytes) / kPageBytes);
}

// Major 8 gives 80 and major 15 gives 150; the columns holding it are tinyint, which ends at 255.
int CompatibilityLevel(int major) {
  return major * 10;
}

// The on-disk version number of a database of each server version.
int DatabaseVersion(const ServerIdentity& identity) {
  constexpr std::array<std::pair<int, int>, 9> kVersions = {
      {{8, 539}, {9, 611}, {11, 706}, {12, 782}, {13, 852}, {14, 869}, {15, 904}, {16, 957}}};
  const int major = identity.MajorVersion();
  // Major 10 is not in the table because the major alone does not settle it: a version text
  // starting with "10.50" gives 661, any other 655.
  if (major == 10) return identity.productVersion.starts_with("10.50") ? 661 : 655;
  for (const auto& [version, number] : kVersions) {
    if (version == major) return number;
  }
  return 0;
}

// The stored sid is hex digits without a prefix; the views show it as "0x" with capitals, so
// "ab12" becomes "0xAB12". The sa login has a fixed sid whatever is stored.
std::string Sid(const LoginRecord& login) {
  return Is(login.name, "sa") ? "0x01" : "0x" + common::UpperCase(login.sid);
}

// Chosen by name alone: tempdb has one value, master, model and msdb share another, and each other
// database has the third.
std::string DatabaseStatus(const std::string& name) {
  if (Is(name, "tempdb")) return "8";
  return Is(name, "master") || Is(name, "model") || Is(name, "msdb") ? "24" : "16";
}

// The row of the data file, then that of the log. The first seven cells follow the first seven
// columns of ColumnsOf; the flag must be true just for the view that has dbid, or the names would
// land one column off.
std::vector<Row> FileRows(const Numbered& database, bool withDatabaseId) {
  const DatabaseRecord& record = database.record;
  Row data = {"1", "1", Pages(record.dataPath), "-1", "10", "1048578", "0"};
  Row log = {"2", "0", Pages(record.logPath), "-1", "10", "1048642", "0"};
  if (withDatabaseId) {
    data.push_back(std::to_string(database.id));
    log.push_back(std::to_string(database.id));
  }
  data.insert(data.end(), {record.dataLogicalName, record.dataPath});
  log.insert(log.end(), {record.logLogicalName, record.logPath});
  return {data, log};
}

// Builds the rows of a view from the catalogue, each with its cells in the order of ColumnsOf. The
// database argument matters only to sysfiles; the other views cover the whole server.
std::vector<Row> RowsOf(ViewKind kind, Catalogue& catalogue, const ServerIdentity& identity,
                        const std::string& database) {
  const int major = identity.MajorVersion();
  std::vector<Row> rows;
  switch (kind) {
    case ViewKind::kSysDatabases:
      for (const Numbered& d : NumberedDatabases(catalogue)) {
        // The sid is the one Sid gives for sa, so joining sysdatabases to syslogins on sid finds
        // sa as the owner of each database.
        rows.push_back({d.record.name, std::to_string(d.id), "0x01", "0",
                        DatabaseStatus(d.record.name), "1090519040", "0",
                        std::to_string(CompatibilityLevel(major)), d.record.dataPath,
                        std::to_string(DatabaseVersion(identity))});
      }
      break;
    case ViewKind::kSysAltFiles:
      for (const Numbered& d : NumberedDatabases(catalogue)) {
        for (Row& row : FileRows(d, true)) rows.push_back(std::move(row));
      }
      break;
    case ViewKind::kSysFiles:
      if (auto record = catalogue.FindDatabase(database)) {
        // The id 0 is a filler that is never shown, because the flag leaves dbid out. If the
        // database is not found, the view is simply empty.
        for (Row& row : FileRows({std::move(*record), 0}, false)) rows.push_back(std::move(row));
      }
      break;
    case ViewKind::kSysLogins:
      for (const LoginRecord& login : catalogue.Logins()) {
        // The login's name fills both name and loginname, and only sa is marked as sysadmin.
        rows.push_back({Sid(login), "9", login.name, login.defaultDatabase, login.language, "0",
                        "1", "0", "0", "0", Is(login.name, "sa") ? "1" : "0", login.name});
      }
      break;
    case ViewKind::kDatabases:
      for (const Numbered& d : NumberedDatabases(catalogue)) {
        // One flag sets both the number and the description of the recovery model, so the two
        // cannot disagree.
        const bool full = Is(d.record.name, "model") || Is(d.record.name, "msdb");
        rows.push_back({d.record.name, std::to_string(d.id), std::nullopt, "0x01",
                        std::to_string(CompatibilityLevel(major)), "SQL_Latin1_General_CP1_CI_AS",
                        "0", "MULTI_USER", "0", "0", "ONLINE", full ? "1" : "3",
                        full ? "FULL" : "SIMPLE"});
      }
      break;
    case ViewKind::kMasterFiles:
      for (const Numbered& d : NumberedDatabases(catalogue)) {
        const std::string id = std::to_string(d.id);
        // Each database gives two rows, file 1 for the data and file 2 for the log, told apart by
        // type and type_desc.
        rows.push_back({id, "1", "0", "ROWS", "1", d.record.dataLogicalName, d.record.dataPath, "0",
                        "ONLINE", Pages(d.record.dataPath), "-1", "10", "1"});
        rows.push_back({id, "2", "1", "LOG", "0", d.record.logLogicalName, d.record.logPath, "0",
                        "ONLINE", Pages(d.record.logPath), "268435456", "10", "1"});
      }
      break;
    case ViewKind::kServerPrincipals: {
      std::int64_t next = kFirstPrincipal;
      for (const LoginRecord& login : catalogue.Logins()) {
        // The sa login takes no number from the sequence: the first other login gets 256 and the
        // second 257, wherever sa stands in the list.
        const std::string id = Is(login.name, "sa") ? "1" : std::to_string(next++);
        rows.push_back({login.name, id, Sid(login), "S", "SQL_LOGIN", "0", login.defaultDatabase,
                        login.language});
      }
      break;
    }
  }
  return rows;
}

std::string TableOf(ViewKind kind) {
  // One table for each kind, such as temp.view_0 for sysdatabases. SQLite keeps the temp schema
  // apart for each connection, so these names cannot clash with the catalogue's tables.
  return "temp.view_" + std::to_string(static_cast<int>(kind));
}

// Writes the rows into a SQLite table so that the query can run over them. Columns are called c0,
// c1 and so on by position; their real names stay in the CatalogueView. An integer and a text
// column give "c0 INTEGER, c1 TEXT COLLATE ..." and the markers "?1, ?2".
void Fill(SqliteDatabase& sql, const std::string& table, const std::vector<ViewColumn>& columns,
          const std::vector<Row>& rows) {
  std::string definition;
  std::string markers;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) {
      definition += ", ";
      markers += ", ";
    }
    // The server's name collation on text columns makes comparing and sorting in SQLite follow the
    // server's rules and not plain bytes.
    definition +=
        "c" + std::to_string(i) +
        (columns[i].type.IsInteger() ? std::string(" INTEGER")
                                     : std::string(" TEXT COLLATE ") + kServerNameCollation);
    markers += "?" + std::to_string(i + 1);
  }
  // The views live in memory: they are made anew for every query and never kept.
  sql.Execute("PRAGMA temp_store = MEMORY");
  // An earlier query on this connection may have left a table of the same kind, on which CREATE
  // would fail.
  sql.Execute("DROP TABLE IF EXISTS " + table);
  sql.Execute("CREATE TABLE " + table + "(" + definition + ")");
  for (const Row& row : rows) {
    auto fresh = sql.Prepare("INSERT INTO " + table + " VALUES(" + markers + ")");
    // Each row must have as many cells as there are columns, since the column's type is looked up
    // by the cell's index. SQLite numbers its parameters from 1, hence the added one.
    for (std::size_t i = 0; i < row.size(); ++i) {
      const int index = static_cast<int>(i) + 1;
      // Integers are bound as numbers so that 9 sorts before 10. The text must be numeric, or
      // stoll throws. An empty cell takes the other branch whatever its column, and is bound as
      // the optional it is.
      if (row[i] && columns[i].type.IsInteger()) {
        fresh.Bind(index, static_cast<std::int64_t>(std::stoll(*row[i])));
      } else {
        fresh.Bind(index, row[i]);
      }
    }
    fresh.Step();
  }
}

}  // namespace

// Checks the database, resolves the name, then fills the table. The result only names that table,
// so it holds good until the next view of the same kind is opened on this connection.
CatalogueView OpenView(Catalogue& catalogue, const ServerIdentity& identity,
                       const std::string& currentDatabase, const TableName& name) {
  const int major = identity.MajorVersion();
  std::string database = name.database.empty() ? currentDatabase : name.database;
  // Only a database written in the name is checked, and before the view is resolved, so an unknown
  // database is reported ahead of an unknown object. From here on the catalogue's spelling is
  // used.
  if (!name.database.empty()) {
    const auto record = catalogue.FindDatabase(database);
    if (!record) throw errors::NoSuchDatabase(database);
    database = record->name;
  }
  const ViewKind kind = Resolve(name, major, currentDatabase);
  CatalogueView view{TableOf(kind), ColumnsOf(kind, major)};
  // The database chosen above decides whose files sysfiles shows: "Sales..sysfiles" gives those of
  // Sales even when master is current.
  Fill(catalogue.Sql(), view.table, view.columns, RowsOf(kind, catalogue, identity, database));
  return view;
}

}  // namespace platform::local
