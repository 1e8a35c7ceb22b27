// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/database.h"

namespace platform::local {
// Declares the error type that carries the server's messages and the functions that make one for
// each known failure. A caller takes a value from errors, may chain a closing error to it with
// FollowedBy, and throws it; whoever catches it reads the cause from Number, Level and State or
// the whole list from Messages. FileFailure is only named here because the functions take it by
// reference, which spares users of this header the one that defines it.
class FileFailure;
}

namespace platform::local {

// One message of the server: an error (level 11 and above) or an informational one.
struct ServerMessage {
  ServerMessage(int messageNumber, int messageLevel, int messageState, std::string messageText,
                int messageLine = 1);
  // An informational message made as plain text, numbered as the server numbers that text:
  // "Processed ..." 4035, the end of a backup or restore 3014, any other 0 (as PRINT has it).
  ServerMessage(std::string plain);                                        // NOLINT
  ServerMessage(const char* plain) : ServerMessage(std::string(plain)) {}  // NOLINT

  int number;
  int level;
  int state;
  std::string text;
  int line = 1;  // the line of the batch the statement starts on
};

// A message of the server with its number, severity level and state; what() is the text alone.
// A statement that fails may send more than one: the cause first, then the error that ends it.
class ServerError : public platform::DatabaseError {
 public:
  // Deliberately usable without naming the type: the functions in errors return a braced list of
  // these four values.
  ServerError(int number, int level, int state, const std::string& text);

  // The cause's number, level and state.
  int Number() const { return messages_.front().number; }
  // Reads the first message only. After FollowedBy this is still the cause's level, even when the
  // ending has a higher one.
  int Level() const { return messages_.front().level; }
  int State() const { return messages_.front().state; }

  // This error followed by the one that ends the statement.
  ServerError FollowedBy(const ServerError& ending) const;
  // The same messages at that line of the batch (a syntax error: the line of the token).
  ServerError AtLine(int line) const;
  // The same messages with their texts as a server of that major version gives them, at `line`
  // unless they stand at a later one already.
  ServerError AsGivenBy(int majorVersion, int line) const;
  const std::vector<ServerMessage>& Messages() const { return messages_; }

 private:
  explicit ServerError(std::vector<ServerMessage> messages);

  // Holds at least one message from construction on, the cause first. FollowedBy only adds to it,
  // and the accessors above rely on that by calling front() without a check.
  std::vector<ServerMessage> messages_;
};

// The server's own messages, in its words and numbers.
namespace errors {
// 2000 starts the text with "Line N: " (AsGivenBy adds it).
ServerError SyntaxNear(const std::string& token);
ServerError UnclosedQuote(const std::string& text);
ServerError InvalidObjectName(const std::string& name);
ServerError EmptyName();
ServerError UnknownProcedure(const std::string& name);
ServerError MissingArgument(const std::string& procedure, const std::string& parameter);
ServerError TooManyArguments(const std::string& procedure);
ServerError NotAParameter(const std::string& parameter, const std::string& procedure);
ServerError SuppliedTwice(const std::string& parameter);
ServerError NoSuchDatabaseToDrop(const std::string& name);
ServerError NoSuchDatabase(const std::string& name);
ServerError SystemDatabase(const std::string& name);
ServerError DatabaseExists(const std::string& name);
ServerError FileExists(const std::string& path);
ServerError CannotCreateFile(const std::string& path, const std::string& reason);
ServerError BadPhysicalName(const std::string& path);
ServerError DatabaseNotFoundForProcedure(const std::string& name);
ServerError NoSuchLogin(const std::string& name);
ServerError NotAValidLogin(const std::string& name);
ServerError LoginExists(const std::string& name);
ServerError UnknownLanguage(const std::string& name);
ServerError UserExists(const std::string& name);
ServerError NoSuchRole(const std::string& name);
ServerError NoSuchUser(const std::string& name);
ServerError UnknownAction(const std::string& action);
ServerError AbsentUser(const std::string& name);
ServerError AbsentLogin(const std::string& name);
ServerError NoSuchDevice(const std::string& name);
ServerError DeviceExists(const std::string& name);
ServerError UnknownDeviceType(const std::string& type);
ServerError NoBackupDevice(const std::string& name);
ServerError CannotOpenBackupDevice(const std::string& path);
ServerError CannotOpenBackupDevice(const std::string& path, const FileFailure& failure);
ServerError BackupDeviceInUse(const std::string& path);
ServerError BackupWriteFailed(const std::string& path, const FileFailure& failure);
ServerError DiskFull(const std::string& database);
ServerError OperatingSystemError(const FileFailure& failure);
ServerError CannotOpenFile(const FileFailure& failure);
ServerError IdentifierTooLong(const std::string& name);
ServerError MasterNeedsSingleUser();
ServerError NotOnTempdb();
ServerError FileClaimedTwice(const std::string& path, const std::string& first,
                             const std::string& second);
ServerError WouldOverwriteFile(const std::string& path);
ServerError CatalogueLost(const std::string& catalogue, const std::string& dataFolder);
ServerError NotABackup(const std::string& path);
ServerError LogicalFileNotInBackup(const std::string& logicalName, const std::string& database);
ServerError OtherDatabaseInBackup(const std::string& database);
ServerError FileInUse(const std::string& path, const std::string& database);
ServerError CannotRestoreFile(const std::string& logicalName, const std::string& path);
ServerError LoginFailed(const std::string& login);
ServerError LockTimeout();
ServerError CatalogueFailure(const std::string& catalogue, const std::string& detail);
ServerError CatalogueUnwritable(const std::string& catalogue, const std::string& detail);
ServerError UnknownOption(const std::string& option, const std::string& statement);
// "BACKUP DATABASE", "BACKUP LOG", "RESTORE DATABASE", "VERIFY DATABASE", "RESTORE FILELIST"
// or "RESTORE HEADERONLY".
ServerError TerminatedAbnormally(const std::string& operation);
ServerError NotEnoughFreeSpace(const std::string& volume, std::uint64_t needed,
                               std::uint64_t available);
ServerError NoChecksumsInSet();
ServerError NoSuchSetInFile(int position, const std::string& path);
ServerError OutOfRange(int value, const std::string& parameter);
// A set made by a newer server (3169), in the words of the server that reads it.
ServerError NewerServersBackup(int readerMajor, const std::string& madeBy,
                               const std::string& running, int madeByStructure,
                               int runningStructure);
// RESTORE DATABASE of a set another statement made: madeBy "BACKUP LOG" (3135).
ServerError NotForThisRestore(const std::string& path, const std::string& madeBy);
// RESTORE DATABASE of a differential set with no base restored before it (3117).
ServerError NoFilesReadyToRollForward();
ServerError DamagedBackupSet();
}  // namespace errors

}  // namespace platform::local
