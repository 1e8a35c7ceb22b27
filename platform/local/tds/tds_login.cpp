// SPDX-License-Identifier: MIT
#include "platform/local/tds/tds_login.h"

#include <array>
#include <vector>

#include "common/product_version.h"
#include "common/utf8.h"

namespace platform::local::tds {
namespace {

// Handles the two messages that open a connection: it parses the client's PRELOGIN and builds the
// answer, then parses LOGIN7 and works out the protocol version to name in reply. Both messages
// have a leading part that points by offset and length into the bytes after it, and each pair is
// checked against the message before it is followed. PRELOGIN stores those numbers big-endian,
// LOGIN7 little-endian. Login7Reader walks the fixed part once, in field order, so its reads and
// skips must stay in sequence.
constexpr std::uint8_t kVersionOption = 0;
constexpr std::uint8_t kEncryptionOption = 1;
constexpr std::uint8_t kInstanceOption = 2;
constexpr std::uint8_t kMarsOption = 4;
constexpr std::uint8_t kTerminator = 0xFF;
// Read consumes 82 bytes of the fixed part, so a message of at least this length never runs fixed_
// out.
constexpr std::size_t kFixedLogin71 = 86;
constexpr std::uint8_t kIntegratedSecurity = 0x80;

// The password's bytes are nibble-swapped, then XORed with 0xA5.
std::string DecodePassword(const std::uint8_t* data, std::size_t characters) {
  std::u16string text(characters, u'\0');
  for (std::size_t i = 0; i < characters; ++i) {
    std::uint8_t bytes[2];
    for (int b = 0; b < 2; ++b) {
      // Undone in reverse order, XOR before swap: 0xB3 gives 0x16, then 0x61, the letter a.
      const std::uint8_t x = data[2 * i + b] ^ 0xA5;
      bytes[b] = static_cast<std::uint8_t>((x << 4) | (x >> 4));
    }
    text[i] = static_cast<char16_t>(bytes[0] | (bytes[1] << 8));
  }
  return common::Utf8(text);
}

// The (offset, length) pairs of LOGIN7's variable part, checked against the message.
class Login7Reader {
 public:
  explicit Login7Reader(const Bytes& payload) : payload_(payload), fixed_(payload) {}

  Login7 Read() {
    Login7 login;
    length_ = fixed_.U32();
    // The declared length, which may be below the payload's size, is the bound Span uses from here
    // on.
    if (length_ > payload_.size() || length_ < kFixedLogin71) {
      throw ProtocolError("LOGIN7 com comprimento inválido");
    }
    login.tdsVersion = fixed_.U32();
    login.packetSize = fixed_.U32();
    fixed_.Skip(12);  // client program version, process id, connection id
    fixed_.U8();
    const std::uint8_t flags2 = fixed_.U8();
    fixed_.Skip(10);  // type flags, flags 3, time zone, LCID
    login.hostName = Text();
    login.userName = Text();
    login.password = Password();
    login.appName = Text();
    login.serverName = Text();
    fixed_.Skip(4);  // extension or unused
    login.clientLibrary = Text();
    login.language = Text();
    login.database = Text();
    fixed_.Skip(6);  // client id
    const auto [sspiAt, sspiBytes] = Span(1);
    login.integrated = (flags2 & kIntegratedSecurity) != 0 || sspiBytes > 0;
    (void)sspiAt;
    return login;
  }

 private:
  std::pair<std::size_t, std::size_t> Span(std::size_t unit) {
    const std::size_t at = fixed_.U16();
    const std::size_t bytes = fixed_.U16() * unit;
    // Testing at first keeps length_ - at from wrapping. With length_ 100 and an offset of 90, 5
    // characters fit and 6 raise.
    if (at > length_ || bytes > length_ - at) {
      throw ProtocolError("LOGIN7 com deslocamentos fora do pacote");
    }
    return {at, bytes};
  }

  std::string Text() {
    const auto [at, bytes] = Span(2);
    ByteReader reader(payload_.data() + at, bytes);
    return reader.Ucs2(bytes / 2);
  }

  std::string Password() {
    const auto [at, bytes] = Span(2);
    return DecodePassword(payload_.data() + at, bytes / 2);
  }

  // Held by reference, so the payload must outlive the reader.
  const Bytes& payload_;
  ByteReader fixed_;
  std::size_t length_ = 0;
};

}  // namespace

PreLoginRequest ParsePreLogin(const Bytes& payload) {
  PreLoginRequest request;
  ByteReader table(payload);
  // Ends at the terminator, or by the ProtocolError the reader raises when the table runs out
  // without one.
  while (true) {
    const std::uint8_t option = table.U8();
    if (option == kTerminator) return request;
    const std::size_t at = table.U16BigEndian();
    const std::size_t length = table.U16BigEndian();
    if (at > payload.size() || length > payload.size() - at) {
      throw ProtocolError("PRELOGIN com opção fora do pacote");
    }
    // An empty option has no byte to read and leaves the default, kNotSupported.
    if (option == kEncryptionOption && length >= 1) {
      // The high bit asks for a client certificate, which this server does not check.
      const std::uint8_t value = payload[at] & 0x7F;
      // Values above 3 count as a demand: 0x83 becomes 3, kRequired, while 0x05 becomes kOn.
      request.encryption = value <= 3 ? static_cast<Encryption>(value) : Encryption::kOn;
    }
  }
}

Encryption AnswerEncryption(Encryption client, bool serverCanEncrypt) {
  if (!serverCanEncrypt || client == Encryption::kNotSupported) return Encryption::kNotSupported;
  return client == Encryption::kOff ? Encryption::kOff : Encryption::kOn;
}

Bytes PreLoginAnswer(const std::string& productVersion, Encryption encryption) {
  const common::ProductVersion version = common::ParseProductVersion(productVersion);
  // The build is written high byte first: 15.0.2000 gives 15, 0, 7, 208, 0, 0.
  const std::vector<std::pair<std::uint8_t, Bytes>> options = {
      {kVersionOption,
       {static_cast<std::uint8_t>(version.major), static_cast<std::uint8_t>(version.minor),
        static_cast<std::uint8_t>(version.build >> 8), static_cast<std::uint8_t>(version.build), 0,
        0}},
      {kEncryptionOption, {static_cast<std::uint8_t>(encryption)}},
      {kInstanceOption, {0}},
      {kMarsOption, {0}},
  };
  ByteWriter table;
  ByteWriter data;
  // Five bytes for each entry and one for the terminator: 4 options make 21, so their data starts
  // at 21, 27, 28 and 29.
  const std::size_t tableSize = options.size() * 5 + 1;
  for (const auto& [option, value] : options) {
    table.U8(option);
    table.U16BigEndian(static_cast<std::uint16_t>(tableSize + data.Size()));
    table.U16BigEndian(static_cast<std::uint16_t>(value.size()));
    data.Raw(value);
  }
  table.U8(kTerminator);
  table.Raw(data.Data());
  return table.Take();
}

Login7 ParseLogin7(const Bytes& payload) {
  return Login7Reader(payload).Read();
}

std::uint32_t NegotiatedVersion(std::uint32_t requested, int serverMajorVersion) {
  static constexpr std::array<std::uint32_t, 4> kVersions = {0x71000001, 0x72090002, 0x730B0003,
                                                             0x74000004};
  const std::size_t index = serverMajorVersion <= 8    ? 0
                            : serverMajorVersion == 9  ? 1
                            : serverMajorVersion == 10 ? 2
                                                       : 3;
  const std::uint32_t own = kVersions[index];
  if (Level(requested) < 0x71) return 0;
  // Only the top byte is compared, and a tie gives the server's value: 0x730A0003 asked of major
  // version 10 returns 0x730B0003.
  return Level(requested) < Level(own) ? requested : own;
}

}  // namespace platform::local::tds
