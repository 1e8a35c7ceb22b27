// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// A failure of an operating-system service, carrying a readable message.
class SystemError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct LocalDateTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// Variables added to a launched script's environment (name, value).
using Environment = std::vector<std::pair<std::string, std::string>>;

enum class TrustedScriptLogin { kWindowsIdentity, kConnectionLogin };

// Operating-system services. Paths and texts are UTF-8.
class System {
 public:
  virtual ~System() = default;

  // The short network name of this computer.
  virtual std::string ComputerName() = 0;
  // The program-files folder (the registry value on Windows); empty when unknown.
  virtual std::string ProgramFilesDir() = 0;
  virtual std::string ExecutablePath() = 0;
  virtual LocalDateTime Now() = 0;

  // True when a file (not a folder) exists at the path.
  virtual bool FileExists(const std::string& path) = 0;
  // Renames a file; never replaces an existing target. Raises SystemError.
  virtual void RenameNoReplace(const std::string& from, const std::string& to) = 0;
  // The code page the command interpreter reads scripts in: the console's (OEM) one.
  virtual int ScriptCodePage() = 0;
  // True when this user can create a file in the folder.
  virtual bool CanCreateFilesIn(const std::string& folder) = 0;
  // The user's own folder for scripts (XDG data folder/utilbd, %LOCALAPPDATA%\utilbd on
  // Windows), created when missing. Raises SystemError.
  virtual std::string UserScriptFolder() = 0;
  // Writes the text in ScriptCodePage() as a new file at the path, replacing a file or a link
  // there (the link itself, never what it points to). Raises SystemError, and writes nothing,
  // when the code page cannot hold a character of it or something else stands at the path.
  virtual void WriteScript(const std::string& path, const std::string& text) = 0;
  // Runs the script in a console window with its window shown normally, without waiting, with
  // the extra variables in its environment, in the working folder (the program's current one
  // when empty). A failed launch is not reported.
  virtual void LaunchScript(const std::string& path, const Environment& environment,
                            const std::string& workingFolder) = 0;
  // True when a launched script can run the server's client "OSQL" or "SQLCMD": on Windows, a
  // program of that name on the PATH; elsewhere, what the stand-in's batch runner offers.
  virtual bool OffersClient(const std::string& command) = 0;
  // How a launched script's client logs in on a "-E" line: with the user's Windows identity (the
  // real client on Windows, and the stand-in's), or, where the machine has no identity a server
  // knows (Linux with a real server), with the program's connection login.
  virtual TrustedScriptLogin ScriptsTrustedLogin() { return TrustedScriptLogin::kWindowsIdentity; }
};

}  // namespace platform
