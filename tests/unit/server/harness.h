// A server on a background thread, on a free loopback port with a fresh
// player store, and blocking protocol clients that speak to it frame by
// frame. Shared by the server's end-to-end tests.
#pragma once

#include "server/asio_config.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "server/game_rules.h"
#include "server/game_server.h"
#include "server/player_store.h"
#include "protocol/frame.h"

namespace vorlan::server::testing {

inline constexpr const char* kSecret = "test-secret";
using Ms = std::chrono::milliseconds;

// Options for tests: no bots, quick timers, a fixed seed.
ServerOptions TestOptions();

class ServerFixture {
 public:
  explicit ServerFixture(ServerOptions options, std::filesystem::path dir = {});
  ~ServerFixture();
  uint16_t port() const { return port_; }
  uint16_t adminPort() const { return adminPort_; }
  const std::filesystem::path& dir() const { return dir_; }
  std::string dbPath() const { return (dir_ / "players.db").string(); }
  // Stops the server and waits for its thread; the store is closed.
  void Stop();

 private:
  std::filesystem::path dir_;
  bool ownDir_ = false;
  asio::io_context io_;
  std::unique_ptr<PlayerStore> store_;
  std::unique_ptr<GameServer> server_;
  std::thread thread_;
  uint16_t port_ = 0;
  uint16_t adminPort_ = 0;
};

class TestClient {
 public:
  explicit TestClient(uint16_t port, int receiveBuffer = 0);
  ~TestClient();
  TestClient(const TestClient&) = delete;
  TestClient& operator=(const TestClient&) = delete;

  void Send(const Frame& f);
  void SendBytes(const uint8_t* data, std::size_t n);
  // The next frame, or nullopt when none arrives in time or the server closed.
  std::optional<Frame> Next(Ms timeout = Ms(3000));
  // True when the server closes the connection within the time (frames that
  // arrive first are read and dropped).
  bool ClosedWithin(Ms timeout);
  // True when no byte arrives within the time.
  bool Quiet(Ms timeout);
  void Close();

  // The login frame for an account, with its valid key unless one is given.
  static Frame LoginFrame(const std::string& account, std::string key = {});

 private:
  int fd_ = -1;
};

Frame ReadyFrame(int seat);
Frame PassFrame(int seat);
Frame PlayFrame(int seat, const Cards& cards);
Frame ChatFrame(int seat, const std::string& gbkBytes);

// Runs one admin command and returns its answer line.
std::string AdminCommand(uint16_t port, const std::string& line);

}  // namespace vorlan::server::testing
