// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

namespace platform::local {

struct DatabaseRecord {
  std::string name;
  bool system = false;
  std::string dataLogicalName;
  std::string dataPath;
  std::string logLogicalName;
  std::string logPath;
};

struct LoginRecord {
  std::string name;
  std::string sid;
  std::optional<std::string> passwordHash;  // none: no password opens this login
  std::string defaultDatabase;
  std::string language;
};

// A database user; loginSid names the login it belongs to (none or a stale one: orphaned).
struct UserRecord {
  std::string name;
  std::optional<std::string> loginSid;
};

struct RoleMemberRecord {
  std::string role;
  std::string member;
};

// A file step left to do after a commit: rename temporary over target, or remove target.
struct PendingStep {
  std::optional<std::string> temporary;
  std::string target;
};

struct DeviceRecord {
  std::string name;
  std::string type;
  std::string physicalName;
};

}  // namespace platform::local
