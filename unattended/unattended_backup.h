// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "platform/database.h"
#include "platform/settings.h"
#include "platform/system.h"
#include "platform/unattended.h"

namespace unattended {

struct BackupRequest {
  std::string database;
  std::string folder;       // as given; made absolute before use
  std::optional<int> keep;  // how many of the database's backups to keep, this one included
};

// Everything one unattended backup uses of the outside world.
struct BackupPorts {
  platform::Connection& connection;
  // This computer's name, the code page of the values' gate, the time, the backup's renaming.
  platform::System& system;
  platform::Settings& settings;
  platform::BackupFolder& folder;
  platform::Clock& clock;
  platform::RunLog& log;
};

// Writes the database's backup under a temporary name in the folder, verifies it, gives it its
// own name (never over another file) and only then, with `keep`, removes the database's oldest
// backups beyond the newest `keep`. A file that fails is removed and nothing old is touched.
// Progress goes to `out`, a failure to `err`, one line a run to the log. True when all of it
// succeeded.
bool RunUnattendedBackup(const BackupRequest& request, const BackupPorts& ports, std::ostream& out,
                         std::ostream& err);

}  // namespace unattended
