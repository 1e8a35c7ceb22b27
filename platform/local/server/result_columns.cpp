// SPDX-License-Identifier: MIT
#include "platform/local/server/result_columns.h"

#include <map>

namespace platform::local::tds {

std::vector<Column> ResultColumns(const std::vector<std::string>& names) {
  static const std::map<std::string, ColumnType> kTypes = {
      {"CATALOG_NAME", {ColumnKind::kNVarChar, 128}},
      {"DESCRIPTION", {ColumnKind::kNVarChar, 1}},
      {"LogicalName", {ColumnKind::kNVarChar, 128}},
      {"PhysicalName", {ColumnKind::kNVarChar, 260}},
      {"Type", {ColumnKind::kChar, 1}},
      {"FileGroupName", {ColumnKind::kNVarChar, 128}},
      {"Size", {ColumnKind::kNumeric, 20}},
      {"MaxSize", {ColumnKind::kNumeric, 20}},
      {"ProductVersion", {ColumnKind::kNVarChar, 128}},
      {"InstanceName", {ColumnKind::kNVarChar, 128}},
      {"filename", {ColumnKind::kNChar, 260}},
      {"physical_name", {ColumnKind::kNVarChar, 260}},
      // RESTORE HEADERONLY.
      {"BackupName", {ColumnKind::kNVarChar, 128}},
      {"BackupDescription", {ColumnKind::kNVarChar, 255}},
      {"BackupType", {ColumnKind::kInt, 2}},
      {"ExpirationDate", {ColumnKind::kDateTime, 8}},
      {"Compressed", {ColumnKind::kInt, 1}},
      {"Position", {ColumnKind::kInt, 2}},
      {"DeviceType", {ColumnKind::kInt, 1}},
      {"UserName", {ColumnKind::kNVarChar, 128}},
      {"ServerName", {ColumnKind::kNVarChar, 128}},
      {"DatabaseName", {ColumnKind::kNVarChar, 128}},
      {"DatabaseVersion", {ColumnKind::kInt, 4}},
      {"DatabaseCreationDate", {ColumnKind::kDateTime, 8}},
      {"BackupSize", {ColumnKind::kNumeric, 20}},
      {"FirstLSN", {ColumnKind::kNumeric, 25}},
      {"LastLSN", {ColumnKind::kNumeric, 25}},
      {"CheckpointLSN", {ColumnKind::kNumeric, 25}},
      {"DatabaseBackupLSN", {ColumnKind::kNumeric, 25}},
      {"BackupStartDate", {ColumnKind::kDateTime, 8}},
      {"BackupFinishDate", {ColumnKind::kDateTime, 8}},
      {"SortOrder", {ColumnKind::kInt, 2}},
      {"CodePage", {ColumnKind::kInt, 2}},
      {"UnicodeLocaleId", {ColumnKind::kInt, 4}},
      {"UnicodeComparisonStyle", {ColumnKind::kInt, 4}},
      {"CompatibilityLevel", {ColumnKind::kInt, 1}},
      {"SoftwareVendorId", {ColumnKind::kInt, 4}},
      {"SoftwareVersionMajor", {ColumnKind::kInt, 4}},
      {"SoftwareVersionMinor", {ColumnKind::kInt, 4}},
      {"SoftwareVersionBuild", {ColumnKind::kInt, 4}},
      {"MachineName", {ColumnKind::kNVarChar, 128}},
      {"Flags", {ColumnKind::kInt, 4}},
      {"BindingID", {ColumnKind::kUniqueIdentifier, 16}},
      {"RecoveryForkID", {ColumnKind::kUniqueIdentifier, 16}},
      {"Collation", {ColumnKind::kNVarChar, 128}},
      {"FamilyGUID", {ColumnKind::kUniqueIdentifier, 16}},
      {"HasBulkLoggedData", {ColumnKind::kBit, 1}},
      {"IsSnapshot", {ColumnKind::kBit, 1}},
      {"IsReadOnly", {ColumnKind::kBit, 1}},
      {"IsSingleUser", {ColumnKind::kBit, 1}},
      {"HasBackupChecksums", {ColumnKind::kBit, 1}},
      {"IsDamaged", {ColumnKind::kBit, 1}},
      {"BeginsLogChain", {ColumnKind::kBit, 1}},
      {"HasIncompleteMetaData", {ColumnKind::kBit, 1}},
      {"IsForceOffline", {ColumnKind::kBit, 1}},
      {"IsCopyOnly", {ColumnKind::kBit, 1}},
      {"FirstRecoveryForkID", {ColumnKind::kUniqueIdentifier, 16}},
      {"ForkPointLSN", {ColumnKind::kNumeric, 25}},
      {"RecoveryModel", {ColumnKind::kNVarChar, 60}},
      {"DifferentialBaseLSN", {ColumnKind::kNumeric, 25}},
      {"DifferentialBaseGUID", {ColumnKind::kUniqueIdentifier, 16}},
      {"BackupTypeDescription", {ColumnKind::kNVarChar, 60}},
      {"BackupSetGUID", {ColumnKind::kUniqueIdentifier, 16}},
      {"CompressedBackupSize", {ColumnKind::kInt, 8}},
      {"Containment", {ColumnKind::kInt, 1}},
      {"KeyAlgorithm", {ColumnKind::kNVarChar, 32}},
      {"EncryptorThumbprint", {ColumnKind::kVarBinary, 20}},
      {"EncryptorType", {ColumnKind::kNVarChar, 32}},
      {"LastValidRestoreTime", {ColumnKind::kDateTime, 8}},
      {"TimeZone", {ColumnKind::kNVarChar, 32}},
      {"CompressionAlgorithm", {ColumnKind::kNVarChar, 32}},
  };
  std::vector<Column> columns;
  for (const std::string& name : names) {
    const auto known = kTypes.find(name);
    columns.push_back(
        {name, known != kTypes.end() ? known->second : ColumnType{ColumnKind::kNVarChar, 4000}});
  }
  return columns;
}

int InfoNumber(const std::string& text) {
  if (text.starts_with("Processed ")) return 4035;
  if (text.starts_with("BACKUP DATABASE successfully processed ") ||
      text.starts_with("BACKUP DATABASE WITH DIFFERENTIAL successfully processed ") ||
      text.starts_with("BACKUP LOG successfully processed ") ||
      text.starts_with("RESTORE DATABASE successfully processed ")) {
    return 3014;
  }
  return 0;
}

}  // namespace platform::local::tds
