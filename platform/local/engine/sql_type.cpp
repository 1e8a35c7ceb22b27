// SPDX-License-Identifier: MIT
#include "platform/local/engine/sql_type.h"

#include <map>

namespace platform::local {

std::vector<SqlType> TypesOfNamedColumns(const std::vector<std::string>& names) {
  using Kind = SqlType::Kind;
  static const std::map<std::string, SqlType> kTypes = {
      {"CATALOG_NAME", {Kind::kNVarChar, 128}},
      {"DESCRIPTION", {Kind::kNVarChar, 1}},
      {"LogicalName", {Kind::kNVarChar, 128}},
      {"PhysicalName", {Kind::kNVarChar, 260}},
      {"Type", {Kind::kChar, 1}},
      {"FileGroupName", {Kind::kNVarChar, 128}},
      {"Size", {Kind::kNumeric, 20}},
      {"MaxSize", {Kind::kNumeric, 20}},
      {"ProductVersion", {Kind::kNVarChar, 128}},
      {"InstanceName", {Kind::kNVarChar, 128}},
      {"filename", {Kind::kNChar, 260}},
      {"physical_name", {Kind::kNVarChar, 260}},
      // RESTORE HEADERONLY.
      {"BackupName", {Kind::kNVarChar, 128}},
      {"BackupDescription", {Kind::kNVarChar, 255}},
      {"BackupType", {Kind::kSmallInt, 2}},
      {"ExpirationDate", {Kind::kDateTime, 8}},
      {"Compressed", {Kind::kTinyInt, 1}},
      {"Position", {Kind::kSmallInt, 2}},
      {"DeviceType", {Kind::kTinyInt, 1}},
      {"UserName", {Kind::kNVarChar, 128}},
      {"ServerName", {Kind::kNVarChar, 128}},
      {"DatabaseName", {Kind::kNVarChar, 128}},
      {"DatabaseVersion", {Kind::kInt, 4}},
      {"DatabaseCreationDate", {Kind::kDateTime, 8}},
      {"BackupSize", {Kind::kNumeric, 20}},
      {"FirstLSN", {Kind::kNumeric, 25}},
      {"LastLSN", {Kind::kNumeric, 25}},
      {"CheckpointLSN", {Kind::kNumeric, 25}},
      {"DatabaseBackupLSN", {Kind::kNumeric, 25}},
      {"BackupStartDate", {Kind::kDateTime, 8}},
      {"BackupFinishDate", {Kind::kDateTime, 8}},
      {"SortOrder", {Kind::kSmallInt, 2}},
      {"CodePage", {Kind::kSmallInt, 2}},
      {"UnicodeLocaleId", {Kind::kInt, 4}},
      {"UnicodeComparisonStyle", {Kind::kInt, 4}},
      {"CompatibilityLevel", {Kind::kTinyInt, 1}},
      {"SoftwareVendorId", {Kind::kInt, 4}},
      {"SoftwareVersionMajor", {Kind::kInt, 4}},
      {"SoftwareVersionMinor", {Kind::kInt, 4}},
      {"SoftwareVersionBuild", {Kind::kInt, 4}},
      {"MachineName", {Kind::kNVarChar, 128}},
      {"Flags", {Kind::kInt, 4}},
      {"BindingID", {Kind::kUniqueIdentifier, 16}},
      {"RecoveryForkID", {Kind::kUniqueIdentifier, 16}},
      {"Collation", {Kind::kNVarChar, 128}},
      {"FamilyGUID", {Kind::kUniqueIdentifier, 16}},
      {"HasBulkLoggedData", {Kind::kBit, 1}},
      {"IsSnapshot", {Kind::kBit, 1}},
      {"IsReadOnly", {Kind::kBit, 1}},
      {"IsSingleUser", {Kind::kBit, 1}},
      {"HasBackupChecksums", {Kind::kBit, 1}},
      {"IsDamaged", {Kind::kBit, 1}},
      {"BeginsLogChain", {Kind::kBit, 1}},
      {"HasIncompleteMetaData", {Kind::kBit, 1}},
      {"IsForceOffline", {Kind::kBit, 1}},
      {"IsCopyOnly", {Kind::kBit, 1}},
      {"FirstRecoveryForkID", {Kind::kUniqueIdentifier, 16}},
      {"ForkPointLSN", {Kind::kNumeric, 25}},
      {"RecoveryModel", {Kind::kNVarChar, 60}},
      {"DifferentialBaseLSN", {Kind::kNumeric, 25}},
      {"DifferentialBaseGUID", {Kind::kUniqueIdentifier, 16}},
      {"BackupTypeDescription", {Kind::kNVarChar, 60}},
      {"BackupSetGUID", {Kind::kUniqueIdentifier, 16}},
      {"CompressedBackupSize", {Kind::kBigInt, 8}},
      {"Containment", {Kind::kTinyInt, 1}},
      {"KeyAlgorithm", {Kind::kNVarChar, 32}},
      {"EncryptorThumbprint", {Kind::kVarBinary, 20}},
      {"EncryptorType", {Kind::kNVarChar, 32}},
      {"LastValidRestoreTime", {Kind::kDateTime, 8}},
      {"TimeZone", {Kind::kNVarChar, 32}},
      {"CompressionAlgorithm", {Kind::kNVarChar, 32}},
  };
  std::vector<SqlType> types;
  for (const std::string& name : names) {
    const auto known = kTypes.find(name);
    types.push_back(known != kTypes.end() ? known->second : SqlType{Kind::kNVarChar, 4000});
  }
  return types;
}

}  // namespace platform::local
