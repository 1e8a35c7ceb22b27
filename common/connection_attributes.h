// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// One "name=value" of a connection string.
struct ConnectionAttribute {
  std::string name;
  std::string value;
};

// Reads an OLE DB connection string: attributes separated by ";", names and unquoted values
// trimmed, a value in ' or " taken as it stands with a doubled quote for the quote itself.
// Segments without "=" are skipped.
std::vector<ConnectionAttribute> ParseOleDbAttributes(std::string_view text);

// The value of the first attribute of that name, in any letter case; nullopt when absent.
std::optional<std::string> OleDbAttribute(std::string_view text, std::string_view name);

// A value for an OLE DB connection string that ParseOleDbAttributes reads back exactly:
// in double quotes, each '"' doubled.
std::string QuotedOleDbValue(std::string_view value);

// A value for an ODBC connection string. Braced when a driver would otherwise cut or trim it
// (it holds ";", starts with "{", or has a blank at either end), each "}" inside then doubled
// as the ODBC rules say; otherwise as it is.
std::string OdbcValue(std::string_view value);

// False for a value that needs braces and holds "}": FreeTDS 1.3 ends a braced value at the
// first "};" and keeps "}}" as two characters, so no connection string carries such a value
// exactly to it and to a driver that keeps the ODBC rules alike.
bool EveryOdbcDriverReadsExactly(std::string_view value);

// A TCP port as clients write it after a server's name ("NOME,PORTA"): 1 to 65535, digits alone.
bool IsPortNumber(std::string_view text);

}  // namespace common
