// SPDX-License-Identifier: MIT
#include "platform/sql/odbc_session.h"

#include <utility>

#include "common/utf8.h"
#include "platform/sql/odbc_values.h"

namespace platform::sql {
namespace {

// SQL Server's own diagnostic fields (odbcss.h), which not every platform's headers carry.
constexpr SQLSMALLINT kDiagMessageState = -1150;
constexpr SQLSMALLINT kDiagSeverity = -1151;
constexpr SQLSMALLINT kDiagLine = -1154;

constexpr int kLargestNumberOfReplies = 100000;

SQLWCHAR* Wide(std::u16string& text) {
  return reinterpret_cast<SQLWCHAR*>(text.data());
}

// "[unixODBC][FreeTDS][SQL Server]Invalid object name" -> "Invalid object name".
std::string WithoutVendorPrefixes(std::string text) {
  while (text.starts_with('[')) {
    const std::size_t end = text.find(']');
    if (end == std::string::npos) break;
    text.erase(0, end + 1);
  }
  return text;
}

std::optional<int> IntegerField(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record,
                                SQLSMALLINT field) {
  SQLINTEGER value = 0;
  const SQLRETURN rc =
      SQLGetDiagFieldW(type, handle, record, field, &value, SQL_IS_INTEGER, nullptr);
  // No message of the server has level or state 0: a driver manager that does not know the
  // field answers 0.
  if (!SQL_SUCCEEDED(rc) || value <= 0) return std::nullopt;
  return static_cast<int>(value);
}

std::optional<int> LineField(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record) {
  SQLUSMALLINT value = 0;
  const SQLRETURN rc =
      SQLGetDiagFieldW(type, handle, record, kDiagLine, &value, SQL_IS_USMALLINT, nullptr);
  if (!SQL_SUCCEEDED(rc) || value == 0) return std::nullopt;
  return static_cast<int>(value);
}

std::string ServerField(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record) {
  SQLWCHAR buffer[512] = {};
  SQLSMALLINT length = 0;
  const SQLRETURN rc =
      SQLGetDiagFieldW(type, handle, record, SQL_DIAG_SERVER_NAME, buffer, sizeof buffer, &length);
  if (!SQL_SUCCEEDED(rc)) return {};
  const std::size_t characters =
      std::min<std::size_t>(static_cast<std::size_t>(length) / sizeof(SQLWCHAR), 511);
  return common::Utf8(buffer, characters);
}

// Every diagnostic record the last call on the handle left.
std::vector<OdbcMessage> Diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
  std::vector<OdbcMessage> messages;
  for (SQLSMALLINT record = 1;; ++record) {
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    std::vector<SQLWCHAR> text(4096);
    SQLSMALLINT length = 0;
    const SQLRETURN rc = SQLGetDiagRecW(type, handle, record, state, &native, text.data(),
                                        static_cast<SQLSMALLINT>(text.size()), &length);
    if (!SQL_SUCCEEDED(rc)) break;
    OdbcMessage message;
    message.number = static_cast<int>(native);
    message.error = !common::Utf8(state, 5).starts_with("01");
    const std::size_t characters =
        std::min<std::size_t>(static_cast<std::size_t>(length), text.size() - 1);
    message.text = common::Utf8(text.data(), characters);
    message.text = WithoutVendorPrefixes(message.text);
    // SQL Server's drivers give the level and the state; FreeTDS has no field for the level and
    // puts it where they put the state, so the state stays unknown there.
    const std::optional<int> severity = IntegerField(type, handle, record, kDiagSeverity);
    const std::optional<int> messageState = IntegerField(type, handle, record, kDiagMessageState);
    if (severity) {
      message.level = severity;
      message.state = messageState;
    } else {
      message.level = messageState;
    }
    message.line = LineField(type, handle, record);
    message.server = ServerField(type, handle, record);
    messages.push_back(std::move(message));
  }
  return messages;
}

bool HasError(const std::vector<OdbcMessage>& messages) {
  for (const OdbcMessage& message : messages) {
    if (message.error) return true;
  }
  return false;
}

std::vector<std::string> ColumnNames(SQLHSTMT statement, SQLSMALLINT count) {
  std::vector<std::string> names;
  for (SQLUSMALLINT column = 1; column <= static_cast<SQLUSMALLINT>(count); ++column) {
    SQLWCHAR name[512] = {};
    SQLSMALLINT length = 0;
    SQLColAttributeW(statement, column, SQL_DESC_LABEL, name, sizeof name, &length, nullptr);
    names.push_back(common::Utf8(
        name, std::min<std::size_t>(static_cast<std::size_t>(length) / sizeof(SQLWCHAR), 511)));
  }
  return names;
}

RowSet Rows(SQLHSTMT statement, SQLSMALLINT columns,
            const std::function<void(const OdbcMessage&)>& onMessage, bool& failed) {
  RowSet rows;
  rows.columns = ColumnNames(statement, columns);
  while (true) {
    const SQLRETURN rc = SQLFetch(statement);
    if (rc == SQL_NO_DATA) break;
    if (rc == SQL_SUCCESS_WITH_INFO || rc == SQL_ERROR) {
      for (const OdbcMessage& message : Diagnostics(SQL_HANDLE_STMT, statement)) onMessage(message);
    }
    if (!SQL_SUCCEEDED(rc)) {
      failed = true;
      break;
    }
    std::vector<std::optional<std::string>> row;
    for (SQLUSMALLINT column = 1; column <= static_cast<SQLUSMALLINT>(columns); ++column) {
      row.push_back(TextValue(statement, column));
    }
    rows.rows.push_back(std::move(row));
  }
  return rows;
}

// Frees a statement handle however its run ends.
class StatementHandle {
 public:
  explicit StatementHandle(SQLHDBC connection) {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &handle_))) {
      throw platform::DatabaseError("O driver ODBC não abriu um comando.");
    }
  }
  ~StatementHandle() { SQLFreeHandle(SQL_HANDLE_STMT, handle_); }
  StatementHandle(const StatementHandle&) = delete;
  StatementHandle& operator=(const StatementHandle&) = delete;
  SQLHSTMT Get() const { return handle_; }

 private:
  SQLHSTMT handle_ = SQL_NULL_HSTMT;
};

}  // namespace

OdbcConnectFailure::OdbcConnectFailure(std::vector<OdbcMessage> messages)
    : platform::DatabaseError(messages.empty() ? "O driver ODBC não conectou." : messages[0].text),
      messages_(std::move(messages)) {}

OdbcSession::OdbcSession(const std::string& connectionString) {
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment_))) {
    throw platform::DatabaseError("O gerenciador de drivers ODBC não respondeu.");
  }
  SQLSetEnvAttr(environment_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, environment_, &connection_))) {
    SQLFreeHandle(SQL_HANDLE_ENV, environment_);
    throw platform::DatabaseError("O gerenciador de drivers ODBC não abriu uma conexão.");
  }
  std::u16string text = common::Utf16(connectionString);
  const SQLRETURN rc = SQLDriverConnectW(connection_, nullptr, Wide(text), SQL_NTS, nullptr, 0,
                                         nullptr, SQL_DRIVER_NOPROMPT);
  // What the server says on a login that succeeds ("Changed database context ...") a client
  // keeps to itself.
  if (!SQL_SUCCEEDED(rc)) {
    std::vector<OdbcMessage> messages = Diagnostics(SQL_HANDLE_DBC, connection_);
    SQLFreeHandle(SQL_HANDLE_DBC, connection_);
    SQLFreeHandle(SQL_HANDLE_ENV, environment_);
    throw OdbcConnectFailure(std::move(messages));
  }
}

OdbcSession::~OdbcSession() {
  SQLDisconnect(connection_);
  SQLFreeHandle(SQL_HANDLE_DBC, connection_);
  SQLFreeHandle(SQL_HANDLE_ENV, environment_);
}

bool OdbcSession::Run(const std::string& batch,
                      const std::function<void(const OdbcMessage&)>& onMessage,
                      const std::function<void(const RowSet&)>& onRows) {
  const StatementHandle statement(connection_);
  std::u16string text = common::Utf16(batch);
  SQLRETURN rc = SQLExecDirectW(statement.Get(), Wide(text), SQL_NTS);
  bool failed = false;
  // Each reply of the batch: its messages, then its rows; an error ends that statement only.
  for (int reply = 0; reply < kLargestNumberOfReplies && rc != SQL_NO_DATA; ++reply) {
    const std::vector<OdbcMessage> messages = rc == SQL_SUCCESS
                                                  ? std::vector<OdbcMessage>{}
                                                  : Diagnostics(SQL_HANDLE_STMT, statement.Get());
    for (const OdbcMessage& message : messages) onMessage(message);
    if (rc == SQL_ERROR) {
      failed = true;
      // A driver that cannot say what went wrong cannot go on with the batch either.
      if (!HasError(messages)) break;
    } else if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) {
      SQLSMALLINT columns = 0;
      SQLNumResultCols(statement.Get(), &columns);
      if (columns > 0) onRows(Rows(statement.Get(), columns, onMessage, failed));
    } else {
      break;
    }
    rc = SQLMoreResults(statement.Get());
  }
  return !failed;
}

}  // namespace platform::sql
