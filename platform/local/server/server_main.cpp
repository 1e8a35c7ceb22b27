// SPDX-License-Identifier: MIT
// utilbd-server: the stand-in server's instance over the server's own protocol (TDS).
#include <atomic>
#include <csignal>
#include <mutex>

#include "platform/local/server/server_options.h"
#include "platform/local/server/wire_server.h"
#include "platform/local/storage/instance.h"
#include "platform/local/storage/server_identity.h"
#include "platform/os/console_text.h"
#include "platform/os/program_arguments.h"
#include "platform/os/utf8_path.h"
#include "utilbd_version.h"

namespace {

std::atomic<bool> stopRequested{false};

// Does no more than store the flag, since little else is allowed inside a signal handler.
extern "C" void RequestStop(int) {
  stopRequested = true;
}

void Log(const std::string& line) {
  // The server gets Log as its callback; the lock keeps lines whole when threads write at the same
  // time.
  static std::mutex mutex;
  const std::lock_guard<std::mutex> lock(mutex);
  platform::os::ConsoleErr() << "utilbd-server: " << line << std::endl;
}

platform::local::WireServerSettings SettingsOf(const platform::local::ServerOptions& options,
                                               const std::filesystem::path& instance,
                                               const platform::local::ServerIdentity& identity) {
  platform::local::WireServerSettings settings;
  settings.session.instance = instance;
  settings.session.allowEmptyPassword = options.allowEmptyPassword;
  settings.loginTimeoutMs = options.loginTimeoutSeconds * 1000;
  settings.session.writeTimeoutMs = options.writeTimeoutSeconds * 1000;
  if (!options.addresses.empty()) settings.addresses = options.addresses;
  const bool named = !identity.instanceName.empty();
  settings.port = options.port.value_or(named ? 0 : 1433);
  settings.browserPort = named ? options.browserPort.value_or(1434) : 0;
  settings.largestConnectionCount = options.largestConnectionCount;
  return settings;
}

// Takes the port from the server and not from the settings, where it may still be 0.
std::string Listening(const platform::local::WireServer& server) {
  std::string text;
  for (const std::string& address : server.Addresses()) {
    text += (text.empty() ? "" : ", ") + address;
  }
  return text + " na porta TCP " + std::to_string(server.Port());
}

int Serve(const platform::local::ServerOptions& options) {
  const std::filesystem::path instance = platform::local::DefaultInstanceFolder();
  const platform::local::ServerIdentity identity = platform::local::ReadServerIdentity(instance);
  const platform::local::WireServerSettings settings = SettingsOf(options, instance, identity);
  for (const std::string& address : settings.addresses) {
    if (!platform::local::IsLoopback(address)) {
      Log("aviso: ouvindo em " + address +
          ", fora do loopback: qualquer um que alcance este endereço pode tentar logins");
    }
  }
  platform::local::WireServer server(settings, Log);
  Log("instância " + platform::local::ServerNameOf(identity) + " (" + identity.productVersion +
      ") de " + platform::os::Utf8String(instance) + ", ouvindo em " + Listening(server));
  const std::string fingerprint = server.TlsFingerprint();
  Log(fingerprint.empty()
          ? "sem criptografia: o PRELOGIN responde ENCRYPT_NOT_SUP"
          : "TLS com o certificado " + platform::os::Utf8String(instance / "tls-certificate.pem") +
                ", impressão digital SHA-256 " + fingerprint);
  if (server.HasBrowser()) {
    Log("o navegador responde por " + identity.instanceName + " na porta UDP " +
        std::to_string(settings.browserPort));
  }
  Log(options.allowEmptyPassword
          ? "aviso: logins com senha vazia são aceitos (--allow-empty-password)"
          : "logins com senha vazia são recusados (--allow-empty-password os aceita)");
  std::signal(SIGINT, RequestStop);
  std::signal(SIGTERM, RequestStop);
  server.Run(stopRequested);
  Log("encerrado");
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  platform::local::ServerOptions options;
  try {
    options = platform::local::ParseServerOptions(platform::os::ProgramArguments(argc, argv));
  } catch (const platform::local::ServerUsageError& error) {
    platform::os::ConsoleErr() << error.what() << "\n" << platform::local::kServerUsage << "\n";
    return 2;
  }
  switch (options.request) {
    case platform::local::ServerRequest::kShowHelp:
      platform::os::ConsoleOut() << platform::local::kServerUsage << "\n";
      return 0;
    case platform::local::ServerRequest::kShowVersion:
      platform::os::ConsoleOut() << "utilbd-server " << UTILBD_VERSION << "\n";
      return 0;
    case platform::local::ServerRequest::kServe:
      break;
  }
  // Failures in reading the instance, opening the sockets or running the server end here, as one
  // logged line and exit code 1.
  try {
    return Serve(options);
  } catch (const std::exception& error) {
    Log(std::string("não foi possível servir: ") + error.what());
    return 1;
  }
}
