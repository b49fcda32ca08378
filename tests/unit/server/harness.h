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
#include <vector>

#include <sys/types.h>

#include "server/game_rules.h"
#include "server/game_server.h"
#include "server/player_store.h"
#include "server/store_worker.h"
#include "protocol/frame.h"

namespace vorlan::server::testing {

inline constexpr const char* kSecret = "test-secret";
using Ms = std::chrono::milliseconds;

// Options for tests: no bots, quick timers, a fixed seed.
ServerOptions TestOptions();

class ServerFixture {
 public:
  // `store`: a postgresql:// URI; empty: a SQLite file in the folder.
  explicit ServerFixture(ServerOptions options, std::filesystem::path dir = {}, std::string store = {});
  ~ServerFixture();
  uint16_t port() const { return port_; }
  // The admin interface: its socket path, or HOST:PORT when on TCP.
  const std::string& admin() const { return admin_; }
  const std::filesystem::path& dir() const { return dir_; }
  std::string dbPath() const { return (dir_ / "players.db").string(); }
  // Stops the server and waits for its thread; the store is closed.
  void Stop();
  // The store's worker, to queue a job of the test's own ahead of the server's.
  StoreWorker& store() { return *store_; }

 private:
  std::filesystem::path dir_;
  bool ownDir_ = false;
  asio::io_context io_;
  std::unique_ptr<StoreWorker> store_;
  std::unique_ptr<GameServer> server_;
  std::thread thread_;
  uint16_t port_ = 0;
  std::string admin_;
};

class TestClient {
 public:
  explicit TestClient(uint16_t port, int receiveBuffer = 0);
  // A client bound to the numeric address `from`, connecting to `host`:`port`
  // (IPv4 or IPv6; an IPv4 client reaches a dual-stack listener as a mapped address).
  TestClient(const std::string& from, const std::string& host, uint16_t port);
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

  // The login frame for an account, with a freshly minted key unless one is given.
  static Frame LoginFrame(const std::string& account, std::string key = {});

 private:
  int fd_ = -1;
};

Frame ReadyFrame(int seat);
Frame PassFrame(int seat);
Frame PlayFrame(int seat, const Cards& cards);
Frame ChatFrame(int seat, const std::string& gbkBytes);

// Runs one admin command and returns its answer line; `admin` is a socket
// path or HOST:PORT.
std::string AdminCommand(const std::string& admin, const std::string& line);

// The vorlan-server program in a child process, stopped (TERM) when the
// object goes. Its first line of output names the port and the admin door.
class ServerProgram {
 public:
  struct Setup {
    std::vector<std::string> args;
    std::vector<std::string> env;  // NAME=VALUE added to the test's own
    int fdLimit = 0;               // the soft descriptor limit; 0: as inherited
    int fdHardLimit = 0;           // the hard one; 0: the same as the soft one
    int inheritedFds = 0;          // descriptors the program starts with open, beyond its own
  };
  explicit ServerProgram(const Setup& setup);
  ~ServerProgram();
  ServerProgram(const ServerProgram&) = delete;
  ServerProgram& operator=(const ServerProgram&) = delete;

  // The start-up line, or empty when the program ended or said nothing in time.
  const std::string& Started(Ms timeout = Ms(5000));
  uint16_t port();
  std::string admin();
  // The exit status once the program has ended within the time.
  std::optional<int> Wait(Ms timeout);
  // Sends the program a signal (SIGKILL: a crash).
  void Signal(int signal);
  // Everything written to standard error so far.
  std::string Errors() const;
  // CPU time the program has used so far, user and system, in seconds.
  double CpuSeconds() const;

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string errPath_;
  std::string line_;
  bool lineRead_ = false;
  std::optional<int> status_;
};

// A directory under the system's temp folder, removed with the object.
struct TempDir {
  TempDir();
  ~TempDir();
  std::filesystem::path path;
};

// The secret the program runs with in ProgramArgs.
inline constexpr const char* kProgramSecret = "program-test-secret-0123456789abcdef";
// The program's arguments with a store and a secret file (kProgramSecret,
// mode 0600) in `dir`, then `more`.
std::vector<std::string> ProgramArgs(const TempDir& dir, std::vector<std::string> more = {});

}  // namespace vorlan::server::testing
