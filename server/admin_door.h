// The admin interface's door: a Unix socket in the server's runtime folder
// by default (only the server's user can reach it), or a TCP port on a
// loopback address. One command line per connection, answered with one
// line. A connection may send at most one line of limited length, must send
// it within a short time, and only a few may be open at once, so a local
// user who can reach the door still cannot tie up the server's descriptors.
#pragma once

#include "server/asio_config.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vorlan::server {

struct AdminAddress {
  enum class Kind { Default, Off, Unix, Tcp };
  Kind kind = Kind::Default;
  std::string path;  // Unix
  std::string host;  // Tcp: a loopback address
  uint16_t port = 0;
};

// "off", a socket path (with a "/"), or HOST:PORT on a loopback address
// ("[::1]:PORT" for IPv6). Anything else is refused with the reason in
// `error`, since a wildcard or outside address would open the admin
// interface to the network.
std::optional<AdminAddress> ParseAdminAddress(const std::string& text, std::string* error);

struct AdminLimits {
  std::size_t lineBytes = 1024;                 // longer lines are refused
  std::chrono::milliseconds idle{10000};        // to send the line in
  int maxOpen = 4;                              // admin connections at once
};

class AdminDoor {
 public:
  // Answers a command line through `reply`, at once or later (a command
  // that waits for the player store), on the door's io_context.
  using Reply = std::function<void(const std::string& answer)>;
  using Handler = std::function<void(const std::string& line, Reply reply)>;
  using LogFn = std::function<void(const std::string&)>;

  AdminDoor(asio::io_context& io, Handler handler, LogFn log, AdminLimits limits = {});
  ~AdminDoor();

  // Listens at `address` (Default and Off are the caller's to resolve);
  // false with `error` set.
  bool Open(const AdminAddress& address, std::string* error);
  void Close();
  bool listening() const { return acceptor_.is_open(); }
  // Where it listens, for the start-up line: the socket path or the port.
  const std::string& where() const { return where_; }
  uint16_t port() const { return port_; }
  int openConnections() const { return *open_; }

 private:
  void Accept();

  asio::io_context& io_;
  Handler handler_;
  LogFn log_;
  AdminLimits limits_;
  asio::basic_socket_acceptor<asio::generic::stream_protocol> acceptor_;
  asio::steady_timer retry_;
  bool failing_ = false;
  std::shared_ptr<int> open_ = std::make_shared<int>(0);
  std::string where_;
  std::string socketPath_;  // removed on Close
  uint16_t port_ = 0;
};

}  // namespace vorlan::server
