// SPDX-License-Identifier: MIT
#include "platform/local/server/browser_answer.h"

#include <algorithm>

#include "common/text.h"

namespace platform::local::tds {
namespace {

// Answers one datagram sent to the server's browser with a line of text describing the instance it
// speaks for. The first byte of the request picks the path: the two requests for every instance
// are answered at once, the one for a named instance is answered when its name matches, and
// anything else gives nullopt.
constexpr std::uint8_t kBroadcastEx = 0x03;
constexpr std::uint8_t kUnicastEx = 0x02;
constexpr std::uint8_t kUnicastInstance = 0x04;
constexpr std::uint8_t kServerResponse = 0x05;
constexpr std::size_t kLongestInstanceName = 32;

// The length field counts the bytes of the text alone, not the three header bytes.
Bytes Response(const BrowsedInstance& instance) {
  const std::string text = "ServerName;" + instance.computer + ";InstanceName;" +
                           instance.instanceName + ";IsClustered;No;Version;" +
                           instance.productVersion + ";tcp;" + std::to_string(instance.port) + ";;";
  ByteWriter answer;
  answer.U8(kServerResponse);
  answer.U16(static_cast<std::uint16_t>(text.size()));
  answer.Raw(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  return answer.Take();
}

}  // namespace

std::optional<Bytes> BrowserAnswer(const Bytes& request, const BrowsedInstance& instance) {
  if (request.empty()) return std::nullopt;
  if (request[0] == kBroadcastEx || request[0] == kUnicastEx) return Response(instance);
  if (request[0] != kUnicastInstance) return std::nullopt;
  // The name runs to the first zero byte, or to the end when there is none: 04 41 42 00 gives
  // "AB".
  const auto end = std::find(request.begin() + 1, request.end(), std::uint8_t{0});
  const std::string name(request.begin() + 1, end);
  if (name.size() > kLongestInstanceName) return std::nullopt;
  if (!common::EqualsIgnoringAsciiCase(name, instance.instanceName)) return std::nullopt;
  return Response(instance);
}

}  // namespace platform::local::tds
