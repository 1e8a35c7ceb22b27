// SPDX-License-Identifier: MIT
#include "platform/local/server/connection_ending.h"

#include "platform/local/server/net_socket.h"
#include "platform/local/tds/tds_bytes.h"

namespace platform::local {

// Sorts an exception by rethrowing it into typed handlers. PeerGone derives from std::exception,
// so its handler must stay before the general one. `ending` must hold an exception, since
// rethrowing a null pointer is undefined.
std::string LogWordsForEnding(const std::exception_ptr& ending) {
  try {
    std::rethrow_exception(ending);
  } catch (const ConnectionRefused& refused) {
    return "recusada: " + refused.reason;
  } catch (const tds::ProtocolError& error) {
    return "fechada: entrada inválida: " + std::string(error.what());
  } catch (const net::PeerGone& gone) {
    return "encerrada: " + std::string(gone.what());
  } catch (const std::exception& error) {
    return "fechada: " + std::string(error.what());
  }
}

}  // namespace platform::local
