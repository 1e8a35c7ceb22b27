// SPDX-License-Identifier: MIT
#include "platform/local/engine/server_facts.h"

#include <array>
#include <string_view>

#include "common/text.h"
#include "platform/local/storage/instance.h"
#include "platform/os/utf8_path.h"

namespace platform::local {
namespace {

// Each version's text around its build number, from the version's build listed first.
struct VersionLine {
  int major;
  std::string_view minor;  // "50" for 2008 R2, "" for any
  std::string_view before;
  std::string_view after;
};

constexpr std::array<VersionLine, 10> kVersionLines = {{
    {8, "", "Microsoft SQL Server  2000 - ",
     " (Intel X86) \n\tMay  3 2005 23:18:38 \n\tCopyright (c) 1988-2003 Microsoft Corporation\n\t"
     "Desktop Engine on Windows NT 5.1 (Build 2600: Service Pack 3)\n"},
    {9, "", "Microsoft SQL Server 2005 - ",
     " (Intel X86) \n\tOct 14 2005 00:33:37 \n\tCopyright (c) 1988-2005 Microsoft Corporation\n\t"
     "Express Edition on Windows NT 5.1 (Build 2600: Service Pack 3)\n"},
    {10, "50", "Microsoft SQL Server 2008 R2 (RTM) - ",
     " (Intel X86) \n\tApr  2 2010 15:53:02 \n\tCopyright (c) Microsoft Corporation\n\t"
     "Express Edition on Windows NT 6.1 <X86> (Build 7601: Service Pack 1)\n"},
    {10, "", "Microsoft SQL Server 2008 (RTM) - ",
     " (Intel X86) \n\tJul  9 2008 14:43:34 \n\tCopyright (c) 1988-2008 Microsoft Corporation\n\t"
     "Express Edition on Windows NT 6.1 <X86> (Build 7601: Service Pack 1)\n"},
    {11, "", "Microsoft SQL Server 2012 - ",
     " (X64) \n\tFeb 10 2012 19:39:15 \n\tCopyright (c) Microsoft Corporation\n\t"
     "Express Edition (64-bit) on Windows NT 6.1 <X64> (Build 7601: Service Pack 1)\n"},
    {12, "", "Microsoft SQL Server 2014 - ",
     " (X64) \n\tFeb 20 2014 20:04:26 \n\tCopyright (c) Microsoft Corporation\n\t"
     "Express Edition (64-bit) on Windows NT 6.3 <X64> (Build 9600: )\n"},
    {13, "", "Microsoft SQL Server 2016 (RTM) - ",
     " (X64) \n\tApr 29 2016 23:23:58 \n\tCopyright (c) Microsoft Corporation\n\t"
     "Express Edition (64-bit) on Windows 10 Pro 6.3 <X64> (Build 14393: )\n"},
    {14, "", "Microsoft SQL Server 2017 (RTM) - ",
     " (X64) \n\tAug 22 2017 17:04:49 \n\tCopyright (C) 2017 Microsoft Corporation\n\t"
     "Express Edition (64-bit) on Windows 10 Pro 10.0 <X64> (Build 17134: )\n"},
    {15, "", "Microsoft SQL Server 2019 (RTM) - ",
     " (X64) \n\tSep 24 2019 13:48:23 \n\tCopyright (C) 2019 Microsoft Corporation\n\t"
     "Express Edition (64-bit) on Windows 10 Pro 10.0 <X64> (Build 19045: ) (Hypervisor)\n"},
    {16, "", "Microsoft SQL Server 2022 (RTM) - ",
     " (X64) \n\tOct  8 2022 05:58:25 \n\tCopyright (C) 2022 Microsoft Corporation\n\t"
     "Express Edition (64-bit) on Windows 10 Pro 10.0 <X64> (Build 19045: ) (Hypervisor)\n"},
}};

std::string MinorOf(const std::string& productVersion) {
  const std::size_t dot = productVersion.find('.');
  if (dot == std::string::npos) return "";
  return productVersion.substr(dot + 1, productVersion.find('.', dot + 1) - dot - 1);
}

std::string Edition(int major) {
  if (major == 8) return "Desktop Engine";
  return major <= 10 ? "Express Edition" : "Express Edition (64-bit)";
}

// The service pack a build number stands for where the versions played have one.
std::string ProductLevel(const std::string& productVersion) {
  if (productVersion == "8.00.2039") return "SP4";
  if (productVersion.starts_with("9.00.5000")) return "SP4";
  return "RTM";
}

}  // namespace

std::string VersionText(const ServerIdentity& identity) {
  const int major = identity.MajorVersion();
  const std::string minor = MinorOf(identity.productVersion);
  for (const VersionLine& line : kVersionLines) {
    if (line.major == major && (line.minor.empty() || line.minor == minor)) {
      return std::string(line.before) + identity.productVersion + std::string(line.after);
    }
  }
  return "Microsoft SQL Server - " + identity.productVersion;
}

std::optional<std::string> ServerProperty(const std::filesystem::path& instance,
                                          const ServerIdentity& identity, const std::string& name) {
  const std::string property = common::UpperCase(name);
  const int major = identity.MajorVersion();
  if (property == "PRODUCTVERSION") return identity.productVersion;
  if (property == "PRODUCTLEVEL") return ProductLevel(identity.productVersion);
  if (property == "EDITION") return Edition(major);
  if (property == "ENGINEEDITION") return major == 8 ? "1" : "4";
  if (property == "MACHINENAME") return LocalServerName();
  if (property == "SERVERNAME") return ServerNameOf(identity);
  if (property == "INSTANCENAME") {
    if (identity.instanceName.empty()) return std::nullopt;
    return identity.instanceName;
  }
  if (property == "COLLATION") return "SQL_Latin1_General_CP1_CI_AS";
  if (property == "ISCLUSTERED" || property == "ISINTEGRATEDSECURITYONLY" ||
      property == "ISSINGLEUSER" || property == "ISFULLTEXTINSTALLED") {
    return "0";
  }
  if (property == "INSTANCEDEFAULTDATAPATH" || property == "INSTANCEDEFAULTLOGPATH") {
    if (major < 11) return std::nullopt;
    return platform::os::Utf8String(DataFolder(instance) / "");
  }
  if (property == "PRODUCTMAJORVERSION" && major >= 11) return std::to_string(major);
  return std::nullopt;
}

bool PlaysSqlServer2000(const std::filesystem::path& instance) {
  // SQL Server 2000 is version 8; 2005 is version 9.
  return ReadServerIdentity(instance).MajorVersion() == 8;
}

}  // namespace platform::local
