// vorlan-server: the reference game server. Deals, judges and scores on one
// io_context; see docs/rules.md for the game and --help for the settings.
#include "server/asio_config.h"

#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>

#include "server/game_server.h"
#include "server/limits.h"
#include "server/options.h"
#include "server/player_store.h"
#include "server/seat_names.h"
#include "server/server_name.h"
#include "server/store_worker.h"
#include "keys/session_key.h"

namespace {

using namespace vorlan::server;

// How long a stopping server waits for its queued writes to reach the store.
constexpr auto kStoreShutdownWait = std::chrono::seconds(15);

// Every client holds a descriptor: take all the system allows, and fit the
// connection cap to it rather than fail at accept time. False when a cap
// that was asked for cannot fit.
bool FitConnectionCap(ServerOptions& options) {
  const ConnectionBudget budget =
      FitConnections(options.maxConnections, options.maxConnectionsGiven, RaiseDescriptorLimit());
  if (budget.refused) {
    std::cerr << "vorlan-server: " << budget.message << "\n";
    return false;
  }
  if (!budget.message.empty()) std::cerr << "vorlan-server: " << budget.message << "\n";
  options.maxConnections = budget.maxConnections;
  return true;
}

// The nicknames given with --nickname; false at the first that cannot be stored.
bool StoreNicknames(PlayerStore& store, const ServerOptions& options) {
  std::string error;
  for (const auto& [account, nickname] : options.nicknames) {
    if (!StoreNickname(store, account, nickname, options.startGold, &error)) {
      std::cerr << "vorlan-server: --nickname " << account << ": " << error << "\n";
      return false;
    }
  }
  return true;
}

// Serves until SIGINT or SIGTERM, the store on a worker of its own; the exit status.
int Serve(const ServerOptions& options, std::string secret, std::unique_ptr<PlayerStore> store) {
  if (options.seed) {
    std::cerr << "vorlan-server: warning: --seed makes every deal, hand number and token predictable; "
                 "use it only for tests and benchmarks\n";
  }
  asio::io_context io(1);
  if (options.verbose) std::cerr << "vorlan-server: player store: " << store->engine() << "\n";
  StoreWorker worker(io, std::move(store), [](const std::string& line) { std::cerr << "vorlan-server: " << line << "\n"; });
  GameServer server(io, options, std::move(secret), worker);
  std::string error;
  if (!server.Start(&error)) {
    std::cerr << "vorlan-server: " << error << "\n";
    return 1;
  }
  std::cout << "vorlan-server listening on " << options.host << ":" << server.port();
  if (!server.adminWhere().empty()) std::cout << " admin " << server.adminWhere();
  std::cout << std::endl;

  asio::signal_set signals(io, SIGINT, SIGTERM);
  signals.async_wait([&](asio::error_code, int) {
    server.Stop();
    io.stop();
  });
  io.run();
  // The last settlements (players still seated) go out before the exit.
  if (const std::size_t left = worker.Finish(kStoreShutdownWait)) {
    std::cerr << "vorlan-server: " << left << " writes still wait for the player store; giving up on them\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  bool help = false;
  auto options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc), &error, &help);
  if (help) {
    std::cout << UsageText();
    return 0;
  }
  if (!options) {
    std::cerr << "vorlan-server: " << error << "\n" << UsageText();
    return 2;
  }
  if (!FitConnectionCap(*options)) return 2;
  const std::string dbPath = options->dbPath.empty() ? DefaultDatabasePath() : options->dbPath;
  if (options->serverName.empty() && options->port != 0) {
    // Kept beside the store's file (or the default one), per port: a
    // restart on the same address finds the hands it was running.
    const std::string folder =
        std::filesystem::path(IsPostgresUri(dbPath) ? DefaultDatabasePath() : dbPath)
            .parent_path()
            .string();
    auto name = KeptServerName(folder.empty() ? "." : folder, options->port, &error);
    if (!name) {
      std::cerr << "vorlan-server: " << error << "\n";
      return 2;
    }
    options->serverName = *name;
  }
  auto secret = vorlan::ReadSecretFile(options->secretFile, &error);
  if (!secret) {
    std::cerr << "vorlan-server: " << error << "\n";
    return 2;
  }
  auto store = PlayerStore::Open(dbPath, &error);
  if (!store) {
    std::cerr << "vorlan-server: " << error << "\n";
    return 1;
  }
  if (!StoreNicknames(*store, *options)) return 2;
  return Serve(*options, std::move(*secret), std::move(store));
}
