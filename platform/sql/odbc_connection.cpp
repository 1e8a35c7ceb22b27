// SPDX-License-Identifier: MIT
#include "platform/sql/odbc_connection.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QString>
#include <QVariant>
#include <atomic>
#include <utility>

#include "platform/sql/odbc_connection_string.h"
#include "platform/sql/odbc_rows.h"

namespace platform::sql {
namespace {

// Drives one Qt database connection that is held by name, not by handle. The constructor registers
// a unique name, each method looks the connection up again through Database, and the destructor
// closes and unregisters it. Open translates its string and passes it to OpenOdbc, while the
// statement methods share Run, which turns a failed statement into DatabaseError.
const QString kDriverPlugin = QStringLiteral("QODBC");

// Qt's connection registry is keyed by name, and adding a name twice replaces the earlier
// connection. The atomic counter keeps names distinct across threads: "utilbd-odbc-1", then
// "utilbd-odbc-2".
QString UniqueConnectionName() {
  static std::atomic<unsigned long long> counter{0};
  return QStringLiteral("utilbd-odbc-%1").arg(++counter);
}

std::string MessageOf(const QSqlError& error) {
  QString text = error.databaseText();
  if (text.isEmpty()) text = error.driverText();
  if (text.isEmpty()) text = QStringLiteral("O driver ODBC falhou sem dar uma mensagem.");
  return text.toStdString();
}

QSqlDatabase Database(const std::string& connectionName) {
  // The false stops Qt from opening the connection as a side effect of the lookup, so IsConnected
  // reports the state without changing it.
  return QSqlDatabase::database(QString::fromStdString(connectionName), false);
}

// Runs the statement as it is, or prepared with each ":NAME" bound to its text.
void Run(QSqlQuery& query, const std::string& statement, const Parameters& parameters) {
  const QString text = QString::fromStdString(statement);
  bool ok = false;
  // Without parameters the text skips prepare, so a colon inside the statement is not taken for a
  // placeholder.
  if (parameters.empty()) {
    ok = query.exec(text);
  } else if (query.prepare(text)) {
    for (const auto& [name, value] : parameters) {
      // Parameter names come without the colon: "BASE" is bound to ":BASE".
      query.bindValue(QLatin1Char(':') + QString::fromStdString(name),
                      QString::fromStdString(value));
    }
    ok = query.exec();
  }
  // A failed prepare leaves ok false, so it is reported here just like a failed execution.
  if (!ok) throw DatabaseError(MessageOf(query.lastError()));
}

// The ODBC statement a query of Qt's driver runs on.
SQLHSTMT StatementOf(const QSqlQuery& query) {
  const QVariant handle = query.result()->handle();
  if (handle.userType() != qMetaTypeId<SQLHANDLE>()) {
    throw DatabaseError("O plug-in QODBC do Qt não deu o comando ODBC da consulta.");
  }
  return qvariant_cast<SQLHANDLE>(handle);
}

}  // namespace

OdbcConnection::OdbcConnection(std::string odbcDriver)
    : odbcDriver_(std::move(odbcDriver)), connectionName_(UniqueConnectionName().toStdString()) {
  QSqlDatabase::addDatabase(kDriverPlugin, QString::fromStdString(connectionName_));
}

OdbcConnection::~OdbcConnection() {
  // The temporary handle is gone at the end of this statement, before removeDatabase, which
  // expects no handle to be in use.
  Database(connectionName_).close();
  QSqlDatabase::removeDatabase(QString::fromStdString(connectionName_));
}

void OdbcConnection::OpenOdbc(const std::string& odbcConnectionString) {
  QSqlDatabase database = Database(connectionName_);
  // A plugin that could not be loaded shows up here as an invalid handle; the constructor does not
  // report it.
  if (!database.isValid()) {
    throw DatabaseError("O plug-in QODBC do Qt não está instalado: não há como abrir a conexão.");
  }
  database.setDatabaseName(QString::fromStdString(odbcConnectionString));
  if (!database.open()) throw DatabaseError(MessageOf(database.lastError()));
}

void OdbcConnection::Open(const std::string& connectionString) {
  OpenOdbc(OdbcConnectionString(connectionString, odbcDriver_));
}

bool OdbcConnection::IsConnected() const {
  return Database(connectionName_).isOpen();
}

RowSet OdbcConnection::Fetch(const std::string& statement, const Parameters& parameters) {
  QSqlQuery query(Database(connectionName_));
  query.setForwardOnly(true);
  Run(query, statement, parameters);
  RowSet rowSet;
  const QSqlRecord record = query.record();
  for (int column = 0; column < record.count(); ++column) {
    rowSet.columns.push_back(record.fieldName(column).toStdString());
  }
  if (record.isEmpty()) return rowSet;
  rowSet.rows = ReadRows(StatementOf(query));
  return rowSet;
}

void OdbcConnection::Execute(const std::string& statement, const Parameters& parameters) {
  QSqlQuery query(Database(connectionName_));
  query.setForwardOnly(true);
  Run(query, statement, parameters);
}

void OdbcConnection::ExecuteWithMessages(const std::string& statement, const MessageSink&) {
  QSqlQuery query(Database(connectionName_));
  query.setForwardOnly(true);
  Run(query, statement, {});
  while (query.nextResult()) {
  }
  // nextResult() also ends the loop with false in both cases; lastError tells a late failure from
  // the normal end.
  if (query.lastError().isValid()) throw DatabaseError(MessageOf(query.lastError()));
}

}  // namespace platform::sql
