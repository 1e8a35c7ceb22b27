// SPDX-License-Identifier: MIT
#include "platform/local/storage/server_error.h"

#include <optional>
#include <string_view>

#include "platform/local/storage/file_handle.h"
#include "platform/os/utf8_path.h"

namespace platform::local {

namespace {

// A text of the form prefix + value + suffix, and its value.
std::optional<std::string> Between(const std::string& text, std::string_view prefix,
                                   std::string_view suffix) {
  const bool fits = text.size() >= prefix.size() + suffix.size() && text.starts_with(prefix) &&
                    text.ends_with(suffix);
  if (!fits) return std::nullopt;
  return text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
}

int InformationNumber(const std::string& text) {
  if (text.starts_with("Processed ")) return 4035;
  if (text.starts_with("BACKUP DATABASE successfully processed ") ||
      text.starts_with("BACKUP DATABASE WITH DIFFERENTIAL successfully processed ") ||
      text.starts_with("BACKUP LOG successfully processed ") ||
      text.starts_with("RESTORE DATABASE successfully processed ")) {
    return 3014;
  }
  return 0;
}

// 2005 and later dropped "Line N: " from 170 and reworded 201 and 3701; 2008 reworded 911.
ServerMessage AsGivenBy(ServerMessage message, int major, int line) {
  if (message.line == 1) message.line = line;
  line = message.line;
  constexpr std::string_view kSyntax = "Line 1: Incorrect syntax near ";
  if (message.number == 170 && message.text.starts_with(kSyntax)) {
    const std::string rest = message.text.substr(std::string_view("Line 1: ").size());
    message.text = major == 8 ? "Line " + std::to_string(line) + ": " + rest : rest;
  } else if (message.number == 911 && major >= 10) {
    if (const auto name = Between(
            message.text, "Could not locate entry in sysdatabases for database '",
            "'. No entry found with that name. Make sure that the name is entered correctly.")) {
      message.text =
          "Database '" + *name + "' does not exist. Make sure that the name is entered correctly.";
    }
  } else if (message.number == 3701 && major >= 9) {
    if (const auto name = Between(message.text, "Cannot drop the database '",
                                  "', because it does not exist in the system catalog.")) {
      message.text = "Cannot drop the database '" + *name +
                     "', because it does not exist or you do not have permission.";
      message.state = 1;
    }
  } else if (message.number == 201 && major >= 9 && message.text.starts_with("Procedure '")) {
    message.text = "Procedure or function " + message.text.substr(10);
  }
  return message;
}

}  // namespace

ServerMessage::ServerMessage(int messageNumber, int messageLevel, int messageState,
                             std::string messageText, int messageLine)
    : number(messageNumber),
      level(messageLevel),
      state(messageState),
      text(std::move(messageText)),
      line(messageLine) {}

ServerMessage::ServerMessage(std::string plain)
    : number(InformationNumber(plain)), level(0), state(1), text(std::move(plain)) {}

ServerError::ServerError(std::vector<ServerMessage> messages)
    : platform::DatabaseError(messages.front().text), messages_(std::move(messages)) {}

ServerError ServerError::AtLine(int line) const {
  std::vector<ServerMessage> placed = messages_;
  for (ServerMessage& message : placed) message.line = line;
  return ServerError(std::move(placed));
}

ServerError ServerError::AsGivenBy(int majorVersion, int line) const {
  std::vector<ServerMessage> given;
  for (const ServerMessage& message : messages_) {
    given.push_back(local::AsGivenBy(message, majorVersion, line));
  }
  return ServerError(std::move(given));
}

// Builds the messages a failing statement sends back, as ServerError values that hold one or more
// numbered messages. The constructor starts the list with a single message and hands the same text
// to the base class, and FollowedBy returns a copy with another error's messages added at the end.
// The functions in errors put the caller's names into fixed wording and return the value, leaving
// it to the caller to throw it, chain it or keep it. The numbers, levels and states are part of
// what a client receives, and some numbers are shared by several functions.
ServerError::ServerError(int number, int level, int state, const std::string& text)
    : platform::DatabaseError(text), messages_{{number, level, state, text}} {}

// The base class text is copied from this error and not touched, so what() and Number() still
// speak for the cause. NotABackup followed by TerminatedAbnormally("RESTORE DATABASE") lists 3241
// and then 3013, and Number() gives 3241.
ServerError ServerError::FollowedBy(const ServerError& ending) const {
  // Working on a copy leaves this error unchanged and keeps the inserted range apart from the
  // vector that grows, even when an error is followed by itself.
  ServerError both = *this;
  // All messages of the ending are taken, not just its first, so an ending that is itself a chain
  // keeps its order.
  both.messages_.insert(both.messages_.end(), ending.messages_.begin(), ending.messages_.end());
  return both;
}

namespace errors {

namespace {
// The text goes in unchanged, apostrophes included, so the result is for reading in a message and
// is not an SQL literal.
std::string Quoted(const std::string& text) {
  return "'" + text + "'";
}
}  // namespace

// The braces here and below call the four-argument constructor implicitly. Making that constructor
// explicit would stop these returns from compiling.
ServerError SyntaxNear(const std::string& token) {
  return {170, 15, 1, "Line 1: Incorrect syntax near " + Quoted(token) + "."};
}
ServerError InvalidObjectName(const std::string& name) {
  return {208, 16, 1, "Invalid object name " + Quoted(name) + "."};
}
// The text is quoted whole. A caller that wants only the start of a long statement shown has to
// cut it first.
ServerError UnclosedQuote(const std::string& text) {
  return {105, 15, 1, "Unclosed quotation mark before the character string " + Quoted(text) + "."};
}
ServerError EmptyName() {
  return {1038, 15, 4,
          "An object or column name is missing or empty. For SELECT INTO statements, verify each "
          "column has a name. For other statements, look for empty alias names. Aliases defined "
          "as \"\" or [] are not allowed. Change the alias to a valid name."};
}
ServerError UnknownProcedure(const std::string& name) {
  return {2812, 16, 62, "Could not find stored procedure " + Quoted(name) + "."};
}
// The procedure comes first and the parameter second. Both are strings, so the compiler accepts
// them swapped, and NotAParameter takes them the other way round.
ServerError MissingArgument(const std::string& procedure, const std::string& parameter) {
  return {201, 16, 4,
          "Procedure " + Quoted(procedure) + " expects parameter " + Quoted(parameter) +
              ", which was not supplied."};
}
// The procedure name stands in this message without quotation marks, unlike in MissingArgument.
ServerError TooManyArguments(const std::string& procedure) {
  return {8144, 16, 2, "Procedure or function " + procedure + " has too many arguments specified."};
}
// The parameter comes first here, following the order of the sentence, and neither name is quoted.
ServerError NotAParameter(const std::string& parameter, const std::string& procedure) {
  return {8145, 16, 2, parameter + " is not a parameter for procedure " + procedure + "."};
}
ServerError SuppliedTwice(const std::string& parameter) {
  return {8143, 16, 1, "Parameter " + Quoted(parameter) + " was supplied multiple times."};
}
// Level 11, where NoSuchDatabase has 16: the same absent database is reported differently by a
// drop than by other uses.
ServerError NoSuchDatabaseToDrop(const std::string& name) {
  return {3701, 11, 5,
          "Cannot drop the database " + Quoted(name) +
              ", because it does not exist in the system catalog."};
}
ServerError NoSuchDatabase(const std::string& name) {
  return {911, 16, 1,
          "Could not locate entry in sysdatabases for database " + Quoted(name) +
              ". No entry found with that name. Make sure that the name is entered correctly."};
}
ServerError SystemDatabase(const std::string& name) {
  return {3708, 16, 1,
          "Cannot drop the database " + Quoted(name) + " because it is a system database."};
}
ServerError DatabaseExists(const std::string& name) {
  return {1801, 16, 3, "Database " + Quoted(name) + " already exists."};
}
ServerError FileExists(const std::string& path) {
  return {5170, 16, 1, "Cannot create file " + Quoted(path) + " because it already exists."};
}
// The reason lands between parentheses as given, so an error code belongs in it if the message is
// to show one. The path is the first argument although it comes last in the text.
ServerError CannotCreateFile(const std::string& path, const std::string& reason) {
  return {5123, 16, 1,
          "CREATE FILE encountered operating system error (" + reason +
              ") while attempting to open or create the physical file " + Quoted(path) + "."};
}
ServerError BadPhysicalName(const std::string& path) {
  return {5105, 16, 2,
          "Device activation error. The physical file name " + Quoted(path) + " may be incorrect."};
}
// The absent database as a stored procedure reports it, with 15010 in place of the 911 of
// NoSuchDatabase.
ServerError DatabaseNotFoundForProcedure(const std::string& name) {
  return {15010, 16, 1,
          "The database " + Quoted(name) +
              " does not exist. Use sp_helpdb to show available databases."};
}
ServerError NoSuchLogin(const std::string& name) {
  return {15007, 16, 1, "The login " + Quoted(name) + " does not exist."};
}
// Shares number 15007 with NoSuchLogin, so only the text tells the two apart.
ServerError NotAValidLogin(const std::string& name) {
  return {15007, 16, 1, Quoted(name) + " is not a valid login or you do not have permission."};
}
ServerError LoginExists(const std::string& name) {
  return {15025, 16, 1, "The login " + Quoted(name) + " already exists."};
}
ServerError UnknownLanguage(const std::string& name) {
  return {15033, 16, 1, Quoted(name) + " is not an official language name."};
}
ServerError UserExists(const std::string& name) {
  return {15023, 16, 1,
          "User or role " + Quoted(name) + " already exists in the current database."};
}
ServerError NoSuchRole(const std::string& name) {
  return {15014, 16, 1, "The role " + Quoted(name) + " does not exist in the current database."};
}
// Covers users and roles with number 15410 and level 11, while NoSuchRole speaks of roles alone
// with 15014 and level 16.
ServerError NoSuchUser(const std::string& name) {
  return {15410, 11, 1, "User or role " + Quoted(name) + " does not exist in this database."};
}
ServerError UnknownAction(const std::string& action) {
  return {15286, 16, 1,
          "Terminating this procedure. The Action " + Quoted(action) + " is unknown."};
}
ServerError AbsentUser(const std::string& name) {
  return {15291, 16, 1,
          "Terminating this procedure. The User name " + Quoted(name) + " is absent or invalid."};
}
// Same number, level and state as AbsentUser; only the words "Login name" and "User name" differ.
ServerError AbsentLogin(const std::string& name) {
  return {15291, 16, 1,
          "Terminating this procedure. The Login name " + Quoted(name) + " is absent or invalid."};
}
ServerError NoSuchDevice(const std::string& name) {
  return {15012, 16, 1, "The device " + Quoted(name) + " does not exist."};
}
ServerError DeviceExists(const std::string& name) {
  return {15026, 16, 1, "Logical device " + Quoted(name) + " already exists."};
}
ServerError UnknownDeviceType(const std::string& type) {
  return {15044, 16, 1,
          Quoted(type) + " is an unknown device type. Use 'disk', 'tape', or 'pipe'."};
}
ServerError NoBackupDevice(const std::string& name) {
  return {3206, 16, 1,
          "No entry in sysdevices for backup device " + Quoted(name) +
              ". Update sysdevices and rerun statement."};
}
// For a device that cannot be opened when there is no system error to quote. The overload below
// adds the code and reason of a FileFailure under the same number 3201.
ServerError CannotOpenBackupDevice(const std::string& path) {
  return {3201, 16, 1,
          "Cannot open backup device " + Quoted(path) +
              ". Device error or device off-line. See the SQL Server error log for more details."};
}
// A failure with code 5 and reason "Access is denied." ends the text with "Operating system error
// 5(Access is denied.)."
ServerError CannotOpenBackupDevice(const std::string& path, const FileFailure& failure) {
  return {3201, 16, 1,
          "Cannot open backup device " + Quoted(path) + ". Operating system error " +
              std::to_string(failure.Code()) + "(" + failure.Reason() + ")."};
}
// The sharing error is spelled out as fixed text, so this needs no FileFailure and reads the same
// on each platform.
ServerError BackupDeviceInUse(const std::string& path) {
  return {3201, 16, 1,
          "Cannot open backup device " + Quoted(path) +
              ". Operating system error 32(The process cannot access the file because it is "
              "being used by another process.)."};
}
ServerError BackupWriteFailed(const std::string& path, const FileFailure& failure) {
  // A full disk gets the fixed code 112 and its wording, whatever code and reason the failure
  // itself carries. Other kinds are quoted from the failure below.
  if (failure.What() == FileFailure::Kind::kDiskFull) {
    return {3202, 16, 1,
            "Write on " + Quoted(path) + " failed: 112(There is not enough space on the disk.)"};
  }
  return {3202, 16, 1,
          "Write on " + Quoted(path) + " failed: " + std::to_string(failure.Code()) + "(" +
              failure.Reason() + ")"};
}
// Names the database, not a file, and has level 17. BackupWriteFailed is the counterpart for a
// disk that fills up while a backup is written.
ServerError DiskFull(const std::string& database) {
  return {1105, 17, 2,
          "Could not allocate space for database " + Quoted(database) +
              " because the 'PRIMARY' filegroup is full: the disk is full."};
}
// The path is converted with Utf8String because the message is a std::string in UTF-8. Number 823
// is shared with CatalogueFailure.
ServerError OperatingSystemError(const FileFailure& failure) {
  return {823, 24, 2,
          "The operating system returned error " + std::to_string(failure.Code()) + "(" +
              failure.Reason() + ") to SQL Server on file " +
              Quoted(platform::os::Utf8String(failure.File())) + "."};
}
ServerError CannotOpenFile(const FileFailure& failure) {
  // The code appears twice in the text: code 5 with reason "Access is denied." reads: Operating
  // system error 5: "5(Access is denied.)".
  const std::string code = std::to_string(failure.Code());
  return {5120, 16, 101,
          "Unable to open the physical file \"" + platform::os::Utf8String(failure.File()) +
              "\". Operating system error " + code + ": \"" + code + "(" + failure.Reason() +
              ")\"."};
}
ServerError IdentifierTooLong(const std::string& name) {
  // Only the first 128 bytes are shown, so a name of 200 bytes loses its last 72. A shorter name
  // would be quoted whole, as substr limits the count to what is there.
  return {103, 15, 4,
          "The identifier that starts with " + Quoted(name.substr(0, 128)) +
              " is too long. Maximum length is 128."};
}
ServerError MasterNeedsSingleUser() {
  return {3108, 16, 1,
          "RESTORE DATABASE must be used in single user mode when trying to restore the master "
          "database."};
}
ServerError NotOnTempdb() {
  return {3147, 16, 1, "Backup and restore operations are not allowed on database tempdb."};
}
// The "(1)" and "(2)" are fixed text that follows the argument order, so first and second must be
// passed in the order they are to be read.
ServerError FileClaimedTwice(const std::string& path, const std::string& first,
                             const std::string& second) {
  return {3176, 16, 1,
          "File " + Quoted(path) + " is claimed by " + Quoted(first) + "(1) and " + Quoted(second) +
              "(2). The WITH MOVE clause can be used to relocate one or more files."};
}
ServerError WouldOverwriteFile(const std::string& path) {
  return {3142, 16, 1,
          "File " + Quoted(path) +
              " cannot be restored over the existing file. Reissue the RESTORE statement using "
              "WITH REPLACE to overwrite pre-existing files, or WITH MOVE to identify an "
              "alternate location."};
}
// Takes the catalogue and then the folder. The database name 'master' is fixed in the text.
ServerError CatalogueLost(const std::string& catalogue, const std::string& dataFolder) {
  return {945, 14, 2,
          "Database 'master' cannot be opened: the catalogue " + Quoted(catalogue) +
              " is missing or empty while the data folder " + Quoted(dataFolder) +
              " holds database files."};
}
ServerError NotABackup(const std::string& path) {
  return {3241, 16, 1,
          "The media family on device " + Quoted(path) +
              " is incorrectly formed. SQL Server cannot process this media family."};
}
// The logical file name comes first and the database second, both plain strings that the compiler
// cannot tell apart.
ServerError LogicalFileNotInBackup(const std::string& logicalName, const std::string& database) {
  return {3234, 16, 2,
          "Logical file " + Quoted(logicalName) + " is not part of database " + Quoted(database) +
              ". Use RESTORE FILELISTONLY to list the logical file names."};
}
ServerError OtherDatabaseInBackup(const std::string& database) {
  return {3154, 16, 1,
          "The backup set holds a backup of a database other than the existing " +
              Quoted(database) + " database."};
}
// The path comes first, then the database that holds the file, which need not be the one being
// restored.
ServerError FileInUse(const std::string& path, const std::string& database) {
  return {1834, 16, 1,
          "The file " + Quoted(path) + " cannot be overwritten.  It is being used by database " +
              Quoted(database) + "."};
}
ServerError CannotRestoreFile(const std::string& logicalName, const std::string& path) {
  return {3156, 16, 1,
          "File " + Quoted(logicalName) + " cannot be restored to " + Quoted(path) +
              ". Use WITH MOVE to identify a valid location for the file."};
}
// Names the login alone and does not say whether the name or the password was wrong.
ServerError LoginFailed(const std::string& login) {
  return {18456, 14, 1, "Login failed for user " + Quoted(login) + "."};
}
ServerError LockTimeout() {
  return {1222, 16, 50, "Lock request time out period exceeded."};
}
// The detail is free text placed between parentheses, so it should carry no closing full stop of
// its own.
ServerError CatalogueFailure(const std::string& catalogue, const std::string& detail) {
  return {823, 24, 2,
          "I/O error (" + detail + ") detected on the server catalogue " + Quoted(catalogue) + "."};
}
// Shares 5120 with CannotOpenFile, but takes a ready detail text instead of a FileFailure. The
// full stop is added here.
ServerError CatalogueUnwritable(const std::string& catalogue, const std::string& detail) {
  return {
      5120, 16, 101,
      "Unable to open the physical file " + Quoted(catalogue) + " for writing: " + detail + "."};
}

ServerError UnknownOption(const std::string& option, const std::string& statement) {
  return {155, 15, 1, Quoted(option) + " is not a recognized " + statement + " option."};
}
ServerError TerminatedAbnormally(const std::string& operation) {
  return {3013, 16, 1, operation + " is terminating abnormally."};
}
ServerError NotEnoughFreeSpace(const std::string& volume, std::uint64_t needed,
                               std::uint64_t available) {
  return {3257, 16, 1,
          "There is insufficient free space on disk volume " + Quoted(volume) +
              " to create the database. The database requires " + std::to_string(needed) +
              " additional free bytes, while only " + std::to_string(available) +
              " bytes are available."};
}
ServerError NoChecksumsInSet() {
  return {3187, 16, 1,
          "RESTORE WITH CHECKSUM cannot be specified because the backup set does not contain "
          "checksum information."};
}
ServerError NoSuchSetInFile(int position, const std::string& path) {
  return {3246, 16, 1,
          "Cannot find file ID " + std::to_string(position) + " on device " + Quoted(path) + "."};
}
ServerError OutOfRange(int value, const std::string& parameter) {
  return {3250, 16, 1,
          "The value '" + std::to_string(value) + "' is not within range for the " + parameter +
              " parameter."};
}
ServerError NewerServersBackup(int readerMajor, const std::string& madeBy,
                               const std::string& running, int madeByStructure,
                               int runningStructure) {
  if (readerMajor == 8) {
    return {3169, 16, 1,
            "The backed-up database has on-disk structure version " +
                std::to_string(madeByStructure) + ". The server supports version " +
                std::to_string(runningStructure) + " and cannot restore or upgrade this database."};
  }
  return {3169, 16, 1,
          "The database was backed up on a server running version " + madeBy +
              ". That version is incompatible with this server, which is running version " +
              running +
              ". Either restore the database on a server that supports the backup, or use a "
              "backup that is compatible with this server."};
}
ServerError NotForThisRestore(const std::string& path, const std::string& madeBy) {
  return {3135, 16, 2,
          "The backup set in file " + Quoted(path) + " was created by " + madeBy +
              " and cannot be used for this restore operation."};
}
ServerError NoFilesReadyToRollForward() {
  return {3117, 16, 4,
          "The log or differential backup cannot be restored because no files are ready to "
          "rollforward."};
}
ServerError DamagedBackupSet() {
  return {3189, 16, 1, "Damage to the backup set was detected."};
}

}  // namespace errors
}  // namespace platform::local
