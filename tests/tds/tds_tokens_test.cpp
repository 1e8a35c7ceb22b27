// SPDX-License-Identifier: MIT
// Each token as the server writes it, byte for byte, at 7.1 (2000) and 7.2 to 7.4 (2005 and
// later), whose field widths differ.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/local/tds/tds_login.h"
#include "platform/local/tds/tds_tokens.h"
#include "tests/tds/hex.h"

namespace platform::local::tds {
namespace {

struct TokenCase {
  const char* name;
  std::function<void(TokenWriter&)> write;
  const char* at71;  // the bytes at 7.1
  const char* at72;  // the bytes at 7.2, 7.3 and 7.4
};

const ServerMessage kMessage{5701, 2, 10, "Hi", "S", "", 1};
const Column kName{"n", {ColumnKind::kNVarChar, 128}};

const TokenCase kTokens[] = {
    {"DoneCountsRowsInFourBytesThenEight",
     [](TokenWriter& w) { w.Done(DoneToken::kDone, kDoneCount, kSelectCommand, 3); },
     "FD 1000 C100 03000000", "FD 1000 C100 0300000000000000"},
    {"DoneWithAttention", [](TokenWriter& w) { w.Done(DoneToken::kDone, kDoneAttention, 0, 0); },
     "FD 2000 0000 00000000", "FD 2000 0000 0000000000000000"},
    {"DoneInProcAndDoneProc",
     [](TokenWriter& w) {
       w.Done(DoneToken::kDoneInProc, kDoneMore, 0, 0);
       w.Done(DoneToken::kDoneProc, kDoneError, kExecuteCommand, 0);
     },
     "FF 0100 0000 00000000 FE 0200 E000 00000000",
     "FF 0100 0000 0000000000000000 FE 0200 E000 0000000000000000"},
    {"InfoNumbersItsLineInTwoBytesThenFour", [](TokenWriter& w) { w.Info(kMessage); },
     "AB 1200 45160000 02 0A 0200 4800 6900 01 5300 00 0100",
     "AB 1400 45160000 02 0A 0200 4800 6900 01 5300 00 01000000"},
    {"Error",
     [](TokenWriter& w) {
       w.Error({18456, 1, 14, "x", "", "", 1});
     },
     "AA 0E00 18480000 01 0E 0100 7800 00 00 0100",
     "AA 1000 18480000 01 0E 0100 7800 00 00 01000000"},
    {"EnvironmentChangeOfDatabase",
     [](TokenWriter& w) { w.Environment(EnvChange::kDatabase, "ab", "m"); },
     "E3 0900 01 02 6100 6200 01 6D00", "E3 0900 01 02 6100 6200 01 6D00"},
    {"EnvironmentChangeOfPacketSize",
     [](TokenWriter& w) { w.Environment(EnvChange::kPacketSize, "512", "4096"); },
     "E3 1100 04 03 350031003200 04 3400300039003600",
     "E3 1100 04 03 350031003200 04 3400300039003600"},
    {"Collation", [](TokenWriter& w) { w.Collation(); }, "E3 0800 07 05 0904D00034 00",
     "E3 0800 07 05 0904D00034 00"},
    {"LoginAckNamesTheVersionAndTheProduct",
     [](TokenWriter& w) { w.LoginAck(0x74000004, "15.0.2000.5"); },
     "AD 3200 01 74000004 14 " UTILBD_MICROSOFT_SQL_SERVER " 0F 00 07D0",
     "AD 3200 01 74000004 14 " UTILBD_MICROSOFT_SQL_SERVER " 0F 00 07D0"},
    {"ColumnMetadataGivesUserTypesInTwoBytesThenFour",
     [](TokenWriter& w) {
       w.ColumnMetadata({kName,
                         {"c", {ColumnKind::kChar, 1}},
                         {"s", {ColumnKind::kNumeric, 20}},
                         {"i", {ColumnKind::kInt, 4}},
                         {"f", {ColumnKind::kNChar, 3}}});
     },
     "81 0500"
     " 0000 0100 E7 0001 0904D00034 01 6E00"
     " 0000 0100 AF 0100 0904D00034 01 6300"
     " 0000 0100 6C 0D 14 00 01 7300"
     " 0000 0100 26 04 01 6900"
     " 0000 0100 EF 0600 0904D00034 01 6600",
     "81 0500"
     " 00000000 0100 E7 0001 0904D00034 01 6E00"
     " 00000000 0100 AF 0100 0904D00034 01 6300"
     " 00000000 0100 6C 0D 14 00 01 7300"
     " 00000000 0100 26 04 01 6900"
     " 00000000 0100 EF 0600 0904D00034 01 6600"},
    {"RowOfEachTypeAndNulls",
     [](TokenWriter& w) {
       const std::vector<Column> columns = {kName,
                                            {"c", {ColumnKind::kChar, 1}},
                                            {"s", {ColumnKind::kNumeric, 20}},
                                            {"i", {ColumnKind::kInt, 4}},
                                            {"f", {ColumnKind::kNChar, 3}}};
       w.Row(columns, {"ab", "D", "1000", "-7", "é"});
       w.Row(columns, {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt});
     },
     "D1 0400 6100 6200 0100 44 0D 01 E803000000000000 00000000 04 F9FFFFFF 0600 E900 2000 2000"
     " D1 FFFF FFFF 00 00 FFFF",
     "D1 0400 6100 6200 0100 44 0D 01 E803000000000000 00000000 04 F9FFFFFF 0600 E900 2000 2000"
     " D1 FFFF FFFF 00 00 FFFF"},
    {"ColumnsAndValuesOfBitDateTimeGuidAndVarBinary",
     [](TokenWriter& w) {
       const std::vector<Column> columns = {{"b", {ColumnKind::kBit, 1}},
                                            {"d", {ColumnKind::kDateTime, 8}},
                                            {"g", {ColumnKind::kUniqueIdentifier, 16}},
                                            {"v", {ColumnKind::kVarBinary, 16}},
                                            {"l", {ColumnKind::kInt, 8}}};
       w.ColumnMetadata(columns);
       w.Row(columns,
             {"1", "1900-01-02 00:00:01.000", "00112233-4455-6677-8899-AABBCCDDEEFF", "AB", "-2"});
     },
     "81 0500 0000 0100 68 01 01 6200 0000 0100 6F 08 01 6400 0000 0100 24 10 01 6700"
     " 0000 0100 A5 1000 01 7600 0000 0100 26 08 01 6C00"
     " D1 01 01 08 01000000 2C010000 10 33221100 5544 7766 8899 AABBCCDDEEFF 0200 4142"
     " 08 FEFFFFFFFFFFFFFF",
     "81 0500 00000000 0100 68 01 01 6200 00000000 0100 6F 08 01 6400 00000000 0100 24 10 01 6700"
     " 00000000 0100 A5 1000 01 7600 00000000 0100 26 08 01 6C00"
     " D1 01 01 08 01000000 2C010000 10 33221100 5544 7766 8899 AABBCCDDEEFF 0200 4142"
     " 08 FEFFFFFFFFFFFFFF"},
    {"TransactionsBegunAndEndedCarryTheirDescriptor",
     [](TokenWriter& w) {
       w.TransactionEnvironment(EnvChange::kBeginTransaction, 0x0102030405060708);
       w.TransactionEnvironment(EnvChange::kCommitTransaction, 2);
       w.TransactionEnvironment(EnvChange::kRollbackTransaction, 3);
     },
     "E3 0B00 08 08 0807060504030201 00 E3 0B00 09 00 08 0200000000000000"
     " E3 0B00 0A 00 08 0300000000000000",
     "E3 0B00 08 08 0807060504030201 00 E3 0B00 09 00 08 0200000000000000"
     " E3 0B00 0A 00 08 0300000000000000"},
    {"VarcharIsCutToItsLengthAndNotPadded",
     [](TokenWriter& w) {
       const std::vector<Column> columns = {{"a", {ColumnKind::kVarChar, 3}}};
       w.ColumnMetadata(columns);
       w.Row(columns, {"abcd"});
       w.Row(columns, {"x"});
       w.Row(columns, {std::nullopt});
     },
     "81 0100 0000 0100 A7 0300 0904D00034 01 6100 D1 0300 616263 D1 0100 78 D1 FFFF",
     "81 0100 00000000 0100 A7 0300 0904D00034 01 6100 D1 0300 616263 D1 0100 78 D1 FFFF"},
    {"NVarcharIsCutToItsLengthAndNCharPaddedToIt",
     [](TokenWriter& w) {
       const std::vector<Column> columns = {{"v", {ColumnKind::kNVarChar, 3}},
                                            {"c", {ColumnKind::kNChar, 3}}};
       w.Row(columns, {"abcd", "a"});
       w.Row(columns, {"çãoé", "éabc"});
       // A cut never keeps half of a surrogate pair.
       w.Row(columns, {"ab\U0001F600", "ab\U0001F600"});
     },
     "D1 0600 610062006300 0600 610020002000 D1 0600 E700 E300 6F00 0600 E900 6100 6200"
     " D1 0400 61006200 0600 610062002000",
     "D1 0600 610062006300 0600 610020002000 D1 0600 E700 E300 6F00 0600 E900 6100 6200"
     " D1 0400 61006200 0600 610062002000"},
    {"ReturnStatus", [](TokenWriter& w) { w.ReturnStatus(1); }, "79 01000000", "79 01000000"},
    {"ReturnValueOfAHandle", [](TokenWriter& w) { w.ReturnValue(0, "@h", 5); },
     "AC 0000 02 4000 6800 01 0000 0100 26 04 04 05000000",
     "AC 0000 02 4000 6800 01 00000000 0100 26 04 04 05000000"},
};

class TokenBytes : public testing::TestWithParam<TokenCase> {};

TEST_P(TokenBytes, AtEachProtocolLevel) {
  for (const int level : {0x71, 0x72, 0x73, 0x74}) {
    TokenWriter writer(level);
    GetParam().write(writer);
    EXPECT_EQ(ToHex(writer.Take()),
              ToHex(FromHex(level == 0x71 ? GetParam().at71 : GetParam().at72)))
        << "level 0x" << std::hex << level;
  }
}

INSTANTIATE_TEST_SUITE_P(Tokens, TokenBytes, testing::ValuesIn(kTokens),
                         [](const testing::TestParamInfo<TokenCase>& token) {
                           return std::string(token.param.name);
                         });

TEST(PreLoginBytes, TheAnswerNamesTheVersionAndTheEncryption) {
  EXPECT_EQ(ToHex(PreLoginAnswer("15.0.2000.5", Encryption::kNotSupported)),
            ToHex(FromHex("00 0015 0006 01 001B 0001 02 001C 0001 04 001D 0001 FF"
                          " 0F 00 07D0 0000 02 00 00")));
  EXPECT_EQ(ToHex(PreLoginAnswer("8.00.2039", Encryption::kOn)),
            ToHex(FromHex("00 0015 0006 01 001B 0001 02 001C 0001 04 001D 0001 FF"
                          " 08 00 07F7 0000 01 00 00")));
}

TEST(PreLoginBytes, AServerWithACertificateEncryptsWhatEachClientAsks) {
  struct Case {
    Encryption client;
    Encryption withCertificate;
  };
  for (const Case c :
       {Case{Encryption::kOff, Encryption::kOff}, Case{Encryption::kOn, Encryption::kOn},
        Case{Encryption::kRequired, Encryption::kOn},
        Case{Encryption::kNotSupported, Encryption::kNotSupported}}) {
    EXPECT_EQ(AnswerEncryption(c.client, true), c.withCertificate);
    EXPECT_EQ(AnswerEncryption(c.client, false), Encryption::kNotSupported);
  }
  // The high bit (a client certificate) does not change what is asked.
  EXPECT_EQ(ParsePreLogin(FromHex("01 0006 0001 FF 81")).encryption, Encryption::kOn);
}

TEST(TokenTexts, EveryTextIsCutToWhatItsLengthFieldCounts) {
  const std::string huge(70000, 'x');
  for (const int level : {0x71, 0x74}) {
    TokenWriter writer(level);
    writer.Error({2714, 1, 16, huge, "S", "", 1});
    writer.Environment(EnvChange::kDatabase, huge, "");
    const Bytes bytes = writer.Take();
    const std::size_t errorBody = bytes[1] | (bytes[2] << 8);
    EXPECT_EQ(bytes[0], 0xAA);
    EXPECT_LE(errorBody, 0xFFFFu);
    // The text's own count agrees with what was written, and the next token follows at once.
    const std::size_t units = bytes[9] | (bytes[10] << 8);
    EXPECT_EQ(errorBody, 4 + 1 + 1 + 2 + 2 * units + 3 + 1 + (level == 0x71 ? 2u : 4u));
    ASSERT_GT(bytes.size(), 3 + errorBody);
    EXPECT_EQ(bytes[3 + errorBody], 0xE3);
    EXPECT_EQ(bytes[3 + errorBody + 3 + 1], 255) << "a B_VARCHAR holds at most 255 characters";
  }
  // Never half a surrogate pair.
  EXPECT_EQ(Utf16Cut("a\xF0\x9F\x98\x80", 2), std::u16string(u"a"));
}

}  // namespace
}  // namespace platform::local::tds
