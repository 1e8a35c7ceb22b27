// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>

namespace platform::local {

// Which server the instance plays, fixed when the instance is first created.
struct ServerIdentity {
  std::string productVersion;  // as SERVERPROPERTY('ProductVersion') gives it: "8.00.2039"
  std::string instanceName;    // empty for the default instance

  int MajorVersion() const;
};

// The identity of the instance. A new instance takes $UTILBD_SERVER_VERSION (a product
// version such as "15.0.2000.5"; "8.00.2039", SQL Server 2000, when unset) and
// $UTILBD_INSTANCE_NAME (a named instance such as "SQLEXPRESS"; the default one when unset);
// an instance made before it had an identity is a 2000 default instance. Raises
// std::runtime_error for a version or instance name the real server could not have.
ServerIdentity ReadServerIdentity(const std::filesystem::path& instance);

// Where the data folder lies below "Microsoft SQL Server", as each server lays it out:
// MSSQL\Data (2000), MSSQL$NAME\Data (a named 2000 instance), MSSQL.1\MSSQL\Data (2005) and
// MSSQL15.SQLEXPRESS\MSSQL\DATA (2008 and later, MSSQLSERVER for the default instance).
std::filesystem::path DataFolderBelowServer(const ServerIdentity& identity);

// This computer's short name, upper-cased; empty when the system cannot tell.
std::string LocalServerName();

// The instance's name as the server gives it in its messages: the computer's, then "\" and the
// instance's for a named one.
std::string ServerNameOf(const ServerIdentity& identity);

// True when `given`, as a client's -S or a connection's data source names it, is this instance:
// this computer (by its name, ".", "(local)" or "localhost") and, after a "\", the instance's
// name, in any letter case.
bool NamesInstance(const std::string& given, const ServerIdentity& identity);

// True when `given`, as a client's -S or a connection's data source names it, reaches this
// instance: as NamesInstance says, or "NAME,PORT" with a port of 1 to 65535. A port names the
// instance listening there: the computer must be this one, and an instance's name, when given,
// this instance's; without one any instance of this computer is taken.
bool ReachesInstance(const std::string& given, const ServerIdentity& identity);

}  // namespace platform::local
