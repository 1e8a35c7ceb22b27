// SPDX-License-Identifier: MIT
#include "catalogue/connection_string.h"

namespace catalogue {

std::string StoredConnectionString(const std::string& workstation) {
  return "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;"
         "Data Source=localhost;Use Procedure for Prepare=1;Auto Translate=True;"
         "Packet Size=4096;Workstation ID=" +
         workstation +
         ";Use Encryption for Data=False;Tag with column collation when possible=False";
}

std::string WithComputerName(std::string_view connectionString, std::string_view computerName) {
  std::string result(connectionString);
  const std::size_t at = result.find("localhost");
  if (at != std::string::npos) result.replace(at, 9, computerName);
  return result;
}

}  // namespace catalogue
