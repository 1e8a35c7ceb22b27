// SPDX-License-Identifier: MIT
#include "platform/local/engine/security_procedures.h"

#include <array>
#include <string_view>

#include "common/text.h"
#include "platform/local/storage/password_hash.h"
#include "platform/local/storage/server_error.h"

namespace platform::local {

namespace {

// Carries out five security procedures against the catalogue: making a login, changing its default
// database, giving it a user in the current database, adding a user to a fixed role and tying a
// user to a login. Each opens a write transaction, looks up the names it was given, throws a
// server error when one does not fit, then writes one change and commits. An error thrown on the
// way leaves before Commit. Where there is a success message, it is set after the commit, so it
// does not announce a change that was not committed.
constexpr std::array<std::string_view, 7> kFixedRoles = {
    "db_owner",         "db_datareader", "db_datawriter",    "db_accessadmin",
    "db_securityadmin", "db_ddladmin",   "db_backupoperator"};

// The official names and aliases the server knows, each with the name it stores.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kLanguages = {{
    {"us_english", "us_english"},
    {"English", "us_english"},
    {"Brazilian", "Brazilian"},
}};

// NULL and an empty string become the same here, so a NULL name goes to the lookups as "" and a
// NULL password is hashed as an empty one.
std::string Value(const std::optional<std::string>& argument) {
  return argument.value_or("");
}

// NULL means the default, us_english. Letter case is ignored, so "ENGLISH" is stored as
// "us_english". An empty string is not NULL: it matches no entry and raises the error.
std::string CanonicalLanguage(const std::optional<std::string>& language) {
  if (!language) return "us_english";
  for (const auto& [name, stored] : kLanguages) {
    if (common::EqualsIgnoringAsciiCase(*language, name)) return std::string(stored);
  }
  throw errors::UnknownLanguage(*language);
}

// Gives the role in the table's own spelling, so "DB_OWNER" is stored as "db_owner". The caller
// picks the error for nullopt.
std::optional<std::string> FixedRole(const std::string& role) {
  for (std::string_view fixed : kFixedRoles) {
    if (common::EqualsIgnoringAsciiCase(role, fixed)) return std::string(fixed);
  }
  return std::nullopt;
}

// Returns the name as the catalogue's record has it, not as it was typed, so that spelling is the
// one stored with a login.
std::string ExistingDatabaseName(const StatementContext& context, const std::string& name) {
  const auto database = context.catalogue.FindDatabase(name);
  if (!database) throw errors::DatabaseNotFoundForProcedure(name);
  return database->name;
}

}  // namespace

void RunAddLogin(const StatementContext& context, const ProcedureArguments& arguments) {
  // Hashed before the transaction opens, so the write transaction does not last through the
  // hashing.
  const std::string hash = HashPassword(Value(arguments[1]));
  SqliteTransaction transaction(context.catalogue.Sql(), SqliteTransaction::Kind::kWrite);
  const std::string login = Value(arguments[0]);
  // The lookup and the insert share one write transaction, so the login is still absent when its
  // row is written.
  if (context.catalogue.FindLogin(login)) throw errors::LoginExists(login);
  // Only NULL falls back to master; an empty string is looked up as it stands. The fallback goes
  // through the same lookup as a given name.
  const std::string database = ExistingDatabaseName(context, arguments[2].value_or("master"));
  const std::string language = CanonicalLanguage(arguments[3]);
  context.catalogue.InsertLogin({login, NewSid(), hash, database, language});
  transaction.Commit();
  context.reply.messages = {"New login created."};
}

void RunDefaultDatabase(const StatementContext& context, const ProcedureArguments& arguments) {
  SqliteTransaction transaction(context.catalogue.Sql(), SqliteTransaction::Kind::kWrite);
  const std::string login = Value(arguments[0]);
  const auto record = context.catalogue.FindLogin(login);
  if (!record) throw errors::NotAValidLogin(login);
  context.catalogue.SetDefaultDatabase(record->name,
                                       ExistingDatabaseName(context, Value(arguments[1])));
  transaction.Commit();
  context.reply.messages = {"Default database changed."};
}

void RunAddUser(const StatementContext& context, const ProcedureArguments& arguments) {
  SqliteTransaction transaction(context.catalogue.Sql(), SqliteTransaction::Kind::kWrite);
  const DatabaseRecord database = RequireCurrentDatabase(context);
  const std::string login = Value(arguments[0]);
  const auto record = context.catalogue.FindLogin(login);
  if (!record) throw errors::NoSuchLogin(login);
  // Looks for the name from the login's record, which is also the name the new user gets below.
  if (context.catalogue.FindUser(database.name, record->name)) {
    throw errors::UserExists(record->name);
  }
  // The user takes over the login's name and sid; the sid is the tie that RunChangeUsersLogin
  // later replaces.
  context.catalogue.InsertUser(database.name, {record->name, record->sid});
  transaction.Commit();
  context.reply.messages = {"Granted database access to '" + record->name + "'."};
}

void RunAddRoleMember(const StatementContext& context, const ProcedureArguments& arguments) {
  SqliteTransaction transaction(context.catalogue.Sql(), SqliteTransaction::Kind::kWrite);
  const DatabaseRecord database = RequireCurrentDatabase(context);
  const auto role = FixedRole(Value(arguments[0]));
  // The role is checked before the member, so when both are wrong the error names the role.
  if (!role) throw errors::NoSuchRole(Value(arguments[0]));
  const auto user = context.catalogue.FindUser(database.name, Value(arguments[1]));
  if (!user) throw errors::NoSuchUser(Value(arguments[1]));
  context.catalogue.AddRoleMember(database.name, {*role, user->name});
  transaction.Commit();
  context.reply.messages = {"'" + user->name + "' added to role '" + *role + "'."};
}

void RunChangeUsersLogin(const StatementContext& context, const ProcedureArguments& arguments) {
  const std::string action = Value(arguments[0]);
  // Checked before the transaction opens, so an unknown action takes no write lock.
  if (!common::EqualsIgnoringAsciiCase(action, "Update_One")) throw errors::UnknownAction(action);
  SqliteTransaction transaction(context.catalogue.Sql(), SqliteTransaction::Kind::kWrite);
  const DatabaseRecord database = RequireCurrentDatabase(context);
  const auto user = context.catalogue.FindUser(database.name, Value(arguments[1]));
  if (!user) throw errors::AbsentUser(Value(arguments[1]));
  const auto login = context.catalogue.FindLogin(Value(arguments[2]));
  if (!login) throw errors::AbsentLogin(Value(arguments[2]));
  // Only the sid changes hands. The user keeps its name, which may differ from the login's.
  context.catalogue.SetUserLogin(database.name, user->name, login->sid);
  transaction.Commit();
}

}  // namespace platform::local
