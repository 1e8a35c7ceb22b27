// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/local/storage/server_identity.h"

namespace platform::local {

// @@VERSION as the real server of that version gives it: its product line, build, build date,
// copyright and edition on the system it runs on (those of the version's listed build).
std::string VersionText(const ServerIdentity& identity);

// SERVERPROPERTY(name), in any letter case: nullopt (NULL) for a property the version lacks or
// an unknown name, as the server answers. InstanceDefaultDataPath comes with its final
// separator, from 2012 on.
std::optional<std::string> ServerProperty(const std::filesystem::path& instance,
                                          const ServerIdentity& identity, const std::string& name);

// True when the instance plays SQL Server 2000 (MSDE 2000), whose statements lack what 2005
// added.
bool PlaysSqlServer2000(const std::filesystem::path& instance);

}  // namespace platform::local
