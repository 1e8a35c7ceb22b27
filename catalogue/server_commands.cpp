// SPDX-License-Identifier: MIT
#include "catalogue/server_commands.h"

#include "common/text.h"

namespace catalogue {

// Builds the statement that drops a database and sets the application login's default one. The
// name in DROP DATABASE is part of the statement's text, so it is trimmed and quoted: " a]b "
// gives DROP DATABASE [a]]b].
std::string DropDatabaseStatement(std::string_view name) {
  return "DROP DATABASE [" + common::ReplaceAll(common::Trim(name), "]", "]]") + "]";
}

void SetDefaultDatabase(const platform::Ports& ports, const std::string& name) {
  const auto answer = ports.dialogs.ShowMessage(
      platform::MessageKind::kQuestion, "Deseja que a base " + name + " seja o Database Default?");
  // Any answer other than yes ends here, before the server is asked to change anything.
  if (answer != platform::Answer::kYes) return;
  ports.connection.Execute(std::string(kSetDefaultDatabaseStatement),
                           {{"P_LOGIN", std::string(kApplicationLogin)}, {"P_DATABASE", name}});
}

}  // namespace catalogue
