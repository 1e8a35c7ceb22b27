// SPDX-License-Identifier: MIT
#include "platform/local/tds/tds_transaction.h"

namespace platform::local::tds {
namespace {

// Decodes one transaction request in wire order through a single reader: the type number comes
// first and decides which fields follow it.
constexpr std::uint16_t kBeginTransaction = 5;
constexpr std::uint16_t kCommitTransaction = 7;
constexpr std::uint16_t kRollbackTransaction = 8;
constexpr std::uint8_t kBeginAnother = 0x01;

}  // namespace

TransactionRequest ParseTransactionRequest(const Bytes& payload, std::size_t start) {
  // A start equal to the size passes and leaves an empty reader. A larger one must stop here,
  // since the unsigned subtraction below would wrap to a huge length.
  if (start > payload.size()) throw ProtocolError("pedido de transação truncado");
  ByteReader reader(payload.data() + start, payload.size() - start);
  TransactionRequest request;
  request.type = reader.U16();
  switch (request.type) {
    case kBeginTransaction:
      reader.U8();  // the isolation level, which the catalogue's one writer at a time makes moot
      reader.BVarChar();
      request.kind = TransactionRequest::Kind::kBegin;
      break;
    case kCommitTransaction:
    case kRollbackTransaction:
      reader.BVarChar();
      // Tests the lowest bit alone: flags 0x03 give true, 0x02 false.
      request.beginAnother = (reader.U8() & kBeginAnother) != 0;
      request.kind = request.type == kCommitTransaction ? TransactionRequest::Kind::kCommit
                                                        : TransactionRequest::Kind::kRollback;
      break;
    // Kind stays kOther and the remaining bytes unread.
    default:
      break;
  }
  return request;
}

}  // namespace platform::local::tds
