// SPDX-License-Identifier: MIT
#include "wire_client.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#undef SendMessage  // windows.h's, which would rename the member
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <stdexcept>

namespace test {
namespace {

// The few socket calls the client makes, on Winsock or POSIX.
#ifdef _WIN32
SOCKET Handle(int socket) {
  // The client keeps its socket as an int on both platforms, so that -1 can mean "none"; Winsock's
  // own type is unsigned and is restored here for each call.
  return static_cast<SOCKET>(socket);
}
int OpenSocket(int family) {
  // Winsock must be started before the first socket is made. The static initializer does it once
  // per process and remembers the outcome, so later calls fail the same way if it failed.
  static const bool started = [] {
    WSADATA data;
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!started) throw std::runtime_error("Winsock did not start");
  const SOCKET socket = ::socket(family, SOCK_STREAM, 0);
  return socket == INVALID_SOCKET ? -1 : static_cast<int>(socket);
}
void SetReadTimeout(int socket, int seconds) {
  // Winsock takes this option as a DWORD of milliseconds, 20 s being 20000, where POSIX takes a
  // timeval.
  const DWORD timeout = static_cast<DWORD>(seconds) * 1000;
  ::setsockopt(Handle(socket), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout),
               sizeof timeout);
}
void CloseSocket(int socket) {
  ::closesocket(Handle(socket));
}
long Send(int socket, const std::uint8_t* data, std::size_t size) {
  return ::send(Handle(socket), reinterpret_cast<const char*>(data), static_cast<int>(size), 0);
}
long Receive(int socket, std::uint8_t* data, std::size_t size) {
  return ::recv(Handle(socket), reinterpret_cast<char*>(data), static_cast<int>(size), 0);
}
bool Readable(int socket, int timeoutMs) {
  WSAPOLLFD polled{Handle(socket), POLLIN, 0};
  // A closed or failed connection also counts as readable, so the caller has to receive to learn
  // which it is.
  return ::WSAPoll(&polled, 1, timeoutMs) > 0;
}
#else
int Handle(int socket) {
  return socket;
}
int OpenSocket(int family) {
  return ::socket(family, SOCK_STREAM, 0);
}
void SetReadTimeout(int socket, int seconds) {
  timeval timeout{seconds, 0};
  ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
}
void CloseSocket(int socket) {
  ::close(socket);
}
long Send(int socket, const std::uint8_t* data, std::size_t size) {
  // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it SIGPIPE
  // would by default end the whole test program.
  return ::send(socket, data, size, MSG_NOSIGNAL);
}
long Receive(int socket, std::uint8_t* data, std::size_t size) {
  return ::recv(socket, data, size, 0);
}
bool Readable(int socket, int timeoutMs) {
  pollfd polled{socket, POLLIN, 0};
  return ::poll(&polled, 1, timeoutMs) > 0;
}
#endif

void Put16(Bytes& out, std::uint16_t value) {
  // Low byte first, as the payload's integers go: 0x0409 becomes 09 04. Packet headers are the
  // other way round and are not built with this.
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(Bytes& out, std::uint32_t value) {
  Put16(out, static_cast<std::uint16_t>(value));
  Put16(out, static_cast<std::uint16_t>(value >> 16));
}

void Append(Bytes& out, const Bytes& more) {
  out.insert(out.end(), more.begin(), more.end());
}

// Reads the fields of a reply; past the end is a test failure by exception.
class Reader {
 public:
  explicit Reader(const Bytes& bytes) : bytes_(bytes) {}
  bool AtEnd() const { return at_ >= bytes_.size(); }
  std::uint8_t U8() {
    if (at_ >= bytes_.size()) throw std::runtime_error("reply ends early");
    return bytes_[at_++];
  }
  std::uint16_t U16() { return static_cast<std::uint16_t>(U8() | (U8() << 8)); }
  std::uint32_t U32() { return U16() | (static_cast<std::uint32_t>(U16()) << 16); }
  std::uint64_t U64() { return U32() | (static_cast<std::uint64_t>(U32()) << 32); }
  // Takes a count of 16-bit characters, not bytes, and gives UTF-8.
  std::string Text(std::size_t characters) {
    std::string text;
    for (std::size_t i = 0; i < characters; ++i) {
      const std::uint16_t c = U16();
      if (c < 0x80) {
        text += static_cast<char>(c);
      } else {  // Latin-1 is enough for the tests' texts
        // The two-byte UTF-8 form: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    return text;
  }
  // Keeps each byte as it stands, so text above 0x7F stays in the column's code page and is not
  // turned into UTF-8 as in Text.
  std::string Narrow(std::size_t bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes; ++i) text += static_cast<char>(U8());
    return text;
  }
  void Skip(std::size_t count) {
    // Goes through U8 so that skipping past the end throws too.
    for (std::size_t i = 0; i < count; ++i) U8();
  }

 private:
  // A reference, not a copy: the payload must outlive the reader.
  const Bytes& bytes_;
  std::size_t at_ = 0;
};

std::string NumericText(Reader& in, int length) {
  // A sign byte, 1 for positive, comes before the magnitude, and `length` counts both. The bytes
  // 01 D2 04 00 00 give "1234"; the column's scale is not applied, so 12.34 at scale 2 reads the
  // same.
  const bool positive = in.U8() == 1;
  unsigned long long magnitude = 0;
  for (int i = 0; i < length - 1; ++i) {
    const unsigned long long byte = in.U8();
    // Bytes past the eighth are still read, to leave the reader at the next value, but they do not
    // enter the 64-bit result.
    if (i < 8) magnitude |= byte << (8 * i);
  }
  return (positive ? "" : "-") + std::to_string(magnitude);
}

std::string Hex(Reader& in, std::size_t bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (std::size_t i = 0; i < bytes; ++i) {
    const std::uint8_t byte = in.U8();
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

}  // namespace

Bytes Ucs2(const std::string& text) {
  Bytes out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint16_t c = static_cast<std::uint8_t>(text[i]);
    // Joins a two-byte UTF-8 sequence into one character: C3 A9 gives (3 << 6) | 0x29 = 0xE9, sent
    // as E9 00. Bytes of longer sequences are not joined this way, and a lead byte at the very end
    // goes out as itself.
    if ((c & 0xE0) == 0xC0 && i + 1 < text.size()) {
      c = static_cast<std::uint16_t>(((c & 0x1F) << 6) |
                                     (static_cast<std::uint8_t>(text[++i]) & 0x3F));
    }
    Put16(out, c);
  }
  return out;
}

Bytes Login7Payload(const LoginRequest& request) {
  Bytes password = Ucs2(request.password);
  // LOGIN7 carries the password with the halves of each byte swapped and then XORed with 0xA5:
  // 'A', 0x41, becomes 0x14 ^ 0xA5 = 0xB1, and its zero high byte becomes 0xA5.
  for (std::uint8_t& b : password) b = static_cast<std::uint8_t>(((b << 4) | (b >> 4)) ^ 0xA5);
  // The order is that of the offset table in LOGIN7, so an entry can't be moved or dropped; the
  // sixth is an empty slot that still takes its place.
  const std::vector<Bytes> texts = {
      Ucs2("testhost"),    Ucs2(request.user), password,
      Ucs2("wire-test"),   Ucs2("127.0.0.1"),  {},
      Ucs2("wire-client"), Ucs2(""),           Ucs2(request.database)};
  // Size of everything before the texts: 36 bytes up to the table, 9 entries of 4, the 6-byte
  // client id, 3 more entries of 4 and a last 4, in all 94. Offsets count from the start of the
  // message, so a change to the fixed part must change this too.
  constexpr std::size_t kFixed = 94;
  Bytes fixed;
  Put32(fixed, 0);  // length, set below
  Put32(fixed, request.tdsVersion);
  Put32(fixed, request.packetSize);
  Put32(fixed, 7);
  Put32(fixed, 4242);
  Put32(fixed, 0);
  fixed.push_back(0xE0);
  // The top bit asks for integrated login; the SSPI entry below stays empty either way.
  fixed.push_back(request.integrated ? 0x83 : 0x03);
  fixed.push_back(0);
  fixed.push_back(0);
  Put32(fixed, 0);
  Put32(fixed, 0x0409);
  Bytes data;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    Put16(fixed, static_cast<std::uint16_t>(kFixed + data.size()));
    // Offsets are in bytes but lengths in characters: "testhost" is entered as 94 and 8, and the
    // next text starts at 94 + 16 = 110.
    Put16(fixed, static_cast<std::uint16_t>(i == 5 ? 0 : texts[i].size() / 2));
    Append(data, texts[i]);
  }
  for (int i = 0; i < 6; ++i) fixed.push_back(0);  // client id
  for (int i = 0; i < 3; ++i) {                    // SSPI, attach file, change password
    // Empty entries still get an offset, here the end of the texts.
    Put16(fixed, static_cast<std::uint16_t>(kFixed + data.size()));
    Put16(fixed, 0);
  }
  Put32(fixed, 0);
  Append(fixed, data);
  const auto total = static_cast<std::uint32_t>(fixed.size());
  // The length covers the whole message, itself included, so it can be filled in only now, low
  // byte first.
  for (int i = 0; i < 4; ++i)
    fixed[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(total >> (8 * i));
  return fixed;
}

WireClient::WireClient(std::uint16_t port, bool ipv6) {
  // If no socket could be made this is -1, on which connect fails as well, so the check after
  // connect covers both.
  socket_ = OpenSocket(ipv6 ? AF_INET6 : AF_INET);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sockaddr_in6 address6{};
  address6.sin6_family = AF_INET6;
  address6.sin6_port = htons(port);
  address6.sin6_addr = in6addr_loopback;
  const int connected =
      ipv6 ? ::connect(Handle(socket_), reinterpret_cast<sockaddr*>(&address6), sizeof address6)
           : ::connect(Handle(socket_), reinterpret_cast<sockaddr*>(&address), sizeof address);
  if (connected != 0) throw std::runtime_error("cannot connect to port " + std::to_string(port));
  // Limits each receive, so a silent server ends the test with an exception from ReadExactly
  // instead of hanging it.
  SetReadTimeout(socket_, 20);
}

WireClient::~WireClient() {
  Abort();
}

void WireClient::Abort() {
  // The destructor comes here again after an explicit Abort; the -1 set below keeps the same
  // descriptor number from being closed twice, when it may already belong to another socket.
  if (socket_ >= 0) CloseSocket(socket_);
  socket_ = -1;
}

void WireClient::SendRaw(const Bytes& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // The system may take just part of the bytes, so the loop goes on from where it stopped.
    const long sent = Send(socket_, bytes.data() + done, bytes.size() - done);
    if (sent <= 0) throw std::runtime_error("send failed");
    done += static_cast<std::size_t>(sent);
  }
}

void WireClient::SendMessage(std::uint8_t type, const Bytes& payload, std::size_t packetSize) {
  // `packetSize` must be greater than 8, the size of the header; at exactly 8 a non-empty payload
  // would never advance.
  const std::size_t room = packetSize - 8;
  std::size_t at = 0;
  std::uint8_t number = 1;
  // Runs at least once, so an empty payload still goes out as one header-only packet marked last.
  // A payload of 10000 bytes at 4096 goes as bodies of 4088, 4088 and 1824.
  do {
    const std::size_t body = std::min(room, payload.size() - at);
    const bool last = at + body == payload.size();
    const std::size_t length = body + 8;
    // Header fields have the high byte first, so a length of 4096 is 10 00. The second byte is 1
    // on the last packet, which is how the receiver knows the message is complete, and the packet
    // number wraps from 255 to 0.
    Bytes packet = {type,
                    static_cast<std::uint8_t>(last ? 1 : 0),
                    static_cast<std::uint8_t>(length >> 8),
                    static_cast<std::uint8_t>(length),
                    0,
                    0,
                    number++,
                    0};
    packet.insert(packet.end(), payload.begin() + static_cast<long>(at),
                  payload.begin() + static_cast<long>(at + body));
    SendRaw(packet);
    at += body;
  } while (at < payload.size());
}

void WireClient::ReadExactly(std::uint8_t* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const long got = Receive(socket_, data + done, size - done);
    // Zero means the peer closed, a negative value an error or the read timeout; throwing for both
    // means that no caller sees a half-filled buffer.
    if (got <= 0) throw std::runtime_error("the server closed the connection or did not answer");
    done += static_cast<std::size_t>(got);
  }
}

Bytes WireClient::ReadMessage(int* packets) {
  Bytes payload;
  int count = 0;
  while (true) {
    std::uint8_t header[8];
    ReadExactly(header, 8);
    ++count;
    const std::size_t length = (header[2] << 8) | header[3];
    spid_ = static_cast<std::uint16_t>((header[4] << 8) | header[5]);
    if (header[0] != 4)
      throw std::runtime_error("reply of packet type " + std::to_string(header[0]));
    // The upper limit is the packet size in force, and the lower one keeps `length - 8` below from
    // wrapping round.
    if (length < 8 || length > packetSize_)
      throw std::runtime_error("reply packet of length " + std::to_string(length));
    // Numbered from 1 in each message, one more each packet, modulo 256.
    if (header[6] != static_cast<std::uint8_t>(count))
      throw std::runtime_error("reply packet " + std::to_string(count) + " numbered " +
                               std::to_string(header[6]));
    // Bodies are joined without their headers, so a token split between two packets can be parsed
    // as one piece.
    const std::size_t at = payload.size();
    payload.resize(at + length - 8);
    ReadExactly(payload.data() + at, length - 8);
    if (header[1] & 1) break;
  }
  if (packets) *packets = count;
  return payload;
}

bool WireClient::ClosedByServer(int timeoutMs) {
  // Data still on its way is read and dropped until the end of the stream shows. The timeout
  // applies to each wait, not to the whole loop, and a reset connection counts as closed too.
  while (Readable(socket_, timeoutMs)) {
    std::uint8_t byte[4096];
    const long got = Receive(socket_, byte, sizeof byte);
    if (got <= 0) return true;
  }
  return false;
}

int WireClient::PreLogin(std::uint8_t encryption) {
  // Two table entries of type, offset and length, high byte first, then 0xFF: option 0 has 6 bytes
  // at 11, option 1 has 1 byte at 17. The table takes 5 + 5 + 1 = 11 bytes, so the version starts
  // right after it and the encryption byte is the last of 18.
  const Bytes request = {0, 0, 11, 0, 6, 1, 0, 17, 0, 1, 0xFF, 9, 0, 0, 0, 0, 0, encryption};
  SendMessage(18, request);
  const Bytes reply = ReadMessage();
  // Walks the reply's five-byte entries, stopping at the 0xFF terminator or where no full entry is
  // left.
  for (std::size_t at = 0; at + 5 <= reply.size() && reply[at] != 0xFF; at += 5) {
    if (reply[at] != 1) continue;
    const std::size_t offset = (reply[at + 1] << 8) | reply[at + 2];
    if (offset < reply.size()) return reply[offset];
  }
  return -1;
}

std::vector<Token> WireClient::Login(const LoginRequest& request) {
  // Until LOGINACK names the version, the reply comes in the one asked for.
  level_ = std::min(static_cast<int>(request.tdsVersion >> 24), 0x74);
  // Goes out in the default packet size, since none is agreed before the server's reply.
  SendMessage(16, Login7Payload(request));
  std::vector<Token> tokens = ReadTokens();
  for (const Token& token : tokens) {
    if (token.type == 0xAD) level_ = static_cast<int>(token.tdsVersion >> 24);
    // Change 4 is the packet size, in decimal text. It is stored after the whole reply has been
    // read, so it governs the messages from the next one on.
    if (token.type == 0xE3 && token.environment == 4) packetSize_ = std::stoul(token.newValue);
  }
  return tokens;
}

Bytes WireClient::AllHeaders() const {
  // Versions below 0x72 have no such headers; there the text or procedure follows directly.
  if (level_ < 0x72) return {};
  Bytes headers;
  // Both lengths include themselves: the header is 4 + 2 + 8 + 4 = 18 bytes and the whole block 4
  // + 18 = 22. The final 1 is the count of outstanding requests.
  Put32(headers, 22);
  Put32(headers, 18);
  Put16(headers, 2);  // transaction descriptor
  for (int i = 0; i < 8; ++i) headers.push_back(0);
  Put32(headers, 1);
  return headers;
}

Bytes WireClient::BatchPayload(const std::string& text) const {
  Bytes payload = AllHeaders();
  Append(payload, Ucs2(text));
  return payload;
}

std::vector<Token> WireClient::Batch(const std::string& text) {
  SendMessage(1, BatchPayload(text), packetSize_);
  return ReadTokens();
}

namespace {

void PutParameter(Bytes& out, const WireClient::Parameter& parameter) {
  const Bytes name = Ucs2(parameter.name);
  // The length is a single byte and counts characters, not bytes.
  out.push_back(static_cast<std::uint8_t>(name.size() / 2));
  Append(out, name);
  out.push_back(parameter.output ? 1 : 0);
  // A set number wins over a text; with neither, the parameter goes as a NULL int, whose actual
  // length is 0 after the maximum of 4.
  if (parameter.number || !parameter.text) {
    out.push_back(0x26);
    out.push_back(4);
    if (!parameter.number) {
      out.push_back(0);
      return;
    }
    out.push_back(4);
    Put32(out, static_cast<std::uint32_t>(*parameter.number));
    return;
  }
  const Bytes text = parameter.varchar ? Bytes(parameter.text->begin(), parameter.text->end())
                                       : Ucs2(*parameter.text);
  out.push_back(parameter.varchar ? 0xA7 : 0xE7);
  // Maximum size in bytes, followed by the five collation bytes that both character types carry.
  // The actual size further down is in bytes too, so three nvarchar characters count 6.
  Put16(out, 8000);
  Append(out, {0x09, 0x04, 0xD0, 0x00, 0x34});
  Put16(out, static_cast<std::uint16_t>(text.size()));
  Append(out, text);
}

}  // namespace

std::vector<Token> WireClient::Rpc(std::uint16_t procedureId,
                                   const std::vector<Parameter>& parameters, const Bytes& more) {
  Bytes payload = AllHeaders();
  // 0xFFFF where the name's length would stand says that a procedure number follows.
  Put16(payload, 0xFFFF);
  Put16(payload, procedureId);
  Put16(payload, 0);
  for (const Parameter& parameter : parameters) PutParameter(payload, parameter);
  Append(payload, more);
  SendMessage(3, payload, packetSize_);
  return ReadTokens();
}

std::vector<Token> WireClient::Rpc(const std::string& procedure,
                                   const std::vector<Parameter>& parameters) {
  Bytes payload = AllHeaders();
  // Counts the bytes of `procedure` as characters, which holds for ASCII names.
  Put16(payload, static_cast<std::uint16_t>(procedure.size()));
  Append(payload, Ucs2(procedure));
  Put16(payload, 0);
  for (const Parameter& parameter : parameters) PutParameter(payload, parameter);
  SendMessage(3, payload, packetSize_);
  return ReadTokens();
}

std::vector<Token> WireClient::ReadTokens() {
  return Parse(ReadMessage());
}

std::vector<Token> WireClient::Parse(const Bytes& payload) {
  std::vector<Token> tokens;
  Reader in(payload);
  while (!in.AtEnd()) {
    // Worked out anew for each token, because a LOGINACK in the middle of a reply changes level_
    // and the tokens after it must be read in the widths of the new version.
    const bool wide = level_ >= 0x72;
    Token token;
    token.type = in.U8();
    switch (token.type) {
      case 0xAA:
      case 0xAB: {
        // The login's messages come before LOGINACK tells the version: the length tells the
        // width of the line number.
        const std::uint16_t length = in.U16();
        token.number = static_cast<int>(in.U32());
        token.state = in.U8();
        token.level = in.U8();
        const std::uint16_t characters = in.U16();
        token.text = in.Text(characters);
        const std::uint8_t server = in.U8();
        token.server = in.Text(server);
        const std::uint8_t procedure = in.U8();
        in.Text(procedure);
        // Bytes read since the length field. With a 5-character text and no server or procedure
        // name that is 20, so a length of 24 leaves a 4-byte line number and 22 a 2-byte one.
        const std::size_t used =
            4 + 1 + 1 + 2 + 2u * characters + 1 + 2u * server + 1 + 2u * procedure;
        token.line = static_cast<int>(length - used == 4 ? in.U32() : in.U16());
        break;
      }
      case 0xAD: {
        in.U16();
        in.U8();
        // The version comes high byte first, unlike the other integers here: 74 00 00 04 is
        // 0x74000004, and its top byte becomes the level.
        token.tdsVersion = static_cast<std::uint32_t>(in.U8()) << 24;
        token.tdsVersion |= static_cast<std::uint32_t>(in.U8()) << 16;
        token.tdsVersion |= static_cast<std::uint32_t>(in.U8()) << 8;
        token.tdsVersion |= in.U8();
        token.programName = in.Text(in.U8());
        for (int i = 0; i < 4; ++i) token.programVersion.push_back(in.U8());
        level_ = static_cast<int>(token.tdsVersion >> 24);
        break;
      }
      case 0xE3: {
        const std::uint16_t length = in.U16();
        token.environment = in.U8();
        // A collation is binary, so its size stands in for it. What is left to skip is the old
        // value with its own length byte: `length` less the type byte, the size byte and the new
        // value.
        if (token.environment == 7) {
          const std::uint8_t size = in.U8();
          in.Skip(size);
          token.newValue = std::to_string(size);
          in.Skip(length - 2u - size);
        } else if (token.environment >= 8 && token.environment <= 10) {
          // A transaction's descriptor, as hex digits.
          token.newValue = Hex(in, in.U8());
          token.oldValue = Hex(in, in.U8());
        } else {
          token.newValue = in.Text(in.U8());
          token.oldValue = in.Text(in.U8());
        }
        break;
      }
      case 0x81: {
        const std::uint16_t count = in.U16();
        // Rows carry no types of their own, so the columns are kept in the client until the next
        // COLMETADATA replaces them.
        columns_.clear();
        for (std::uint16_t i = 0; i < count; ++i) {
          Token::Column column{};
          if (wide) {
            in.U32();
          } else {
            in.U16();
          }
          in.U16();
          column.type = in.U8();
          // The character types have a two-byte size and a five-byte collation; binary, 0xA5, has
          // the size alone, and the decimal types add precision and scale.
          if (column.type == 0xE7 || column.type == 0xEF || column.type == 0xAF ||
              column.type == 0xA7) {
            column.size = in.U16();
            in.Skip(5);
          } else if (column.type == 0xA5) {
            column.size = in.U16();
          } else if (column.type == 0x6C || column.type == 0x6A) {
            column.size = in.U8();
            column.precision = in.U8();
            column.scale = in.U8();
          } else {
            column.size = in.U8();
          }
          column.name = in.Text(in.U8());
          columns_.push_back(column);
        }
        token.columns = columns_;
        break;
      }
      case 0xD1: {
        for (const Token::Column& column : columns_) {
          const bool narrow = column.type == 0xAF || column.type == 0xA7;
          if (column.type == 0xE7 || column.type == 0xEF || narrow || column.type == 0xA5) {
            const std::uint16_t size = in.U16();
            // In types with a two-byte size 0xFFFF is NULL, so a size of 0 is an empty value and
            // not a missing one.
            if (size == 0xFFFF) {
              token.row.push_back(std::nullopt);
            } else if (column.type == 0xA5) {
              token.row.push_back("0x" + Hex(in, size));
            } else {
              // The size is in bytes while Text counts characters, hence the half.
              token.row.push_back(narrow ? in.Narrow(size) : in.Text(size / 2));
            }
          } else {
            const std::uint8_t size = in.U8();
            // In types with a one-byte size, 0 itself is NULL.
            if (size == 0) {
              token.row.push_back(std::nullopt);
            } else if (column.type == 0x6C || column.type == 0x6A) {
              token.row.push_back(NumericText(in, size));
            } else if (column.type == 0x6F) {
              // A datetime of 8 bytes is given undecoded as "days/ticks"; days are signed, as
              // dates before the base day are negative.
              const auto days = static_cast<std::int32_t>(in.U32());
              token.row.push_back(std::to_string(days) + "/" + std::to_string(in.U32()));
            } else {
              // INTN and BITN: little-endian, signed, of 1, 2, 4 or 8 bytes.
              std::uint64_t bits = 0;
              for (std::uint8_t i = 0; i < size; ++i) bits |= std::uint64_t{in.U8()} << (8 * i);
              // Shifting up and back down copies the sign bit: FE FF is 0xFFFE, moved by 48 bits
              // each way, and gives -2. One-byte values skip this, since tinyint and bit are
              // unsigned, so FF is 255.
              const int unused = 64 - 8 * size;
              const auto number = static_cast<std::int64_t>(bits << unused) >> unused;
              token.row.push_back(
                  std::to_string(size == 1 ? static_cast<std::int64_t>(bits) : number));
            }
          }
        }
        break;
      }
      case 0xFD:
      case 0xFE:
      case 0xFF:
        token.status = in.U16();
        token.command = in.U16();
        // The row count has 8 bytes from version 0x72 on and 4 before; the wrong width would shift
        // all that follows.
        token.rowCount = wide ? in.U64() : in.U32();
        break;
      case 0x79:
        token.value = static_cast<std::int32_t>(in.U32());
        break;
      case 0xAC: {
        in.U16();
        token.text = in.Text(in.U8());
        in.U8();
        if (wide) {
          in.U32();
        } else {
          in.U16();
        }
        in.U16();
        in.U8();  // INTN
        in.U8();
        const std::uint8_t size = in.U8();
        // Output values are read as a 4-byte int; a NULL, of size 0, comes out as 0 too.
        token.value = size == 4 ? static_cast<std::int32_t>(in.U32()) : 0;
        break;
      }
      default:
        // Tokens have no common length field, so an unknown one can't be skipped, and reading on
        // would take its bytes for tokens.
        throw std::runtime_error("unknown token " + std::to_string(token.type));
    }
    tokens.push_back(std::move(token));
  }
  return tokens;
}

std::vector<Token> OfType(const std::vector<Token>& tokens, std::uint8_t type) {
  // Copies in the order of the reply; the result is empty when the type does not occur.
  std::vector<Token> found;
  for (const Token& token : tokens) {
    if (token.type == type) found.push_back(token);
  }
  return found;
}

}  // namespace test
