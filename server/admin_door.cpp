/*
 * Serves the admin interface on a Unix socket or a loopback TCP port, one command line per
 * connection. ParseAdminAddress turns the option text into an address; Open clears a stale socket
 * file, binds, listens and starts the accept loop. Each accepted socket becomes a self-owning
 * AdminSession that reads one line, passes it to the handler and closes after writing the answer.
 * A shared counter, raised and lowered by each session's lifetime, lets Accept turn away
 * connections beyond maxOpen; Close stops the loop and removes the socket file.
 */
#include "server/admin_door.h"

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <netinet/in.h>

#include <charconv>

namespace vorlan::server {
namespace {

using Socket = asio::generic::stream_protocol::socket;
constexpr auto kRetryAfterError = std::chrono::milliseconds(100);

// One admin connection: reads a line, answers it, closes.
class AdminSession : public std::enable_shared_from_this<AdminSession> {
 public:
  // The streambuf's maximum is lineBytes + 1, room for the longest allowed line and its newline; a
  // longer line fills it and ends the read with not_found.
  AdminSession(Socket socket, const AdminLimits& limits, std::shared_ptr<int> open)
      : socket_(std::move(socket)), timer_(socket_.get_executor()), buffer_(limits.lineBytes + 1),
        idle_(limits.idle), open_(std::move(open)) {
    ++*open_;
  }
  ~AdminSession() { --*open_; }

  void Start(const AdminDoor::Handler& handler) {
    timer_.expires_after(idle_);
    // The timer holds only a weak pointer, so it never keeps the session alive; closing the socket
    // aborts the pending read.
    timer_.async_wait([weak = weak_from_this()](asio::error_code ec) {
      if (ec) return;
      if (auto self = weak.lock()) self->socket_.close(ec);
    });
    asio::async_read_until(socket_, buffer_, '\n',
                           [self = shared_from_this(), handler](asio::error_code ec, std::size_t n) {
                             if (ec == asio::error::not_found) {
                               self->Answer("error: line too long");
                               return;
                             }
                             if (ec) return;
                             // n counts through the newline; trailing "\n" and "\r" are stripped,
                             // so "stats\r\n" gives "stats".
                             std::string line(asio::buffers_begin(self->buffer_.data()),
                                              asio::buffers_begin(self->buffer_.data()) + n);
                             while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
                             // The reply callback holds the session, so it stays alive until the
                             // handler answers or drops the callback.
                             handler(line, [self](const std::string& answer) { self->Answer(answer); });
                           });
  }

 private:
  void Answer(const std::string& text) {
    // Kept in a member so the buffer outlives the asynchronous write.
    reply_ = text + "\n";
    asio::async_write(socket_, asio::buffer(reply_), [self = shared_from_this()](asio::error_code, std::size_t) {
      asio::error_code ignored;
      self->timer_.cancel();
      self->socket_.close(ignored);
    });
  }

  Socket socket_;
  asio::steady_timer timer_;
  asio::streambuf buffer_;
  std::chrono::milliseconds idle_;
  std::shared_ptr<int> open_;
  std::string reply_;
};

bool ParsePort(std::string_view text, uint16_t* port) {
  // from_chars into uint16_t fails on values over 65535, and the end check refuses trailing bytes
  // such as "80x".
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *port);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// A socket file left by a server that is gone may be replaced; one that
// answers belongs to a running server, and anything else is not ours.
bool ClearStaleSocket(const std::string& path, std::string* error) {
  struct stat st {};
  // lstat does not follow links, so a symlink at the path counts as not a socket; no file at all
  // leaves nothing to clear.
  if (::lstat(path.c_str(), &st) != 0) return true;
  if (!S_ISSOCK(st.st_mode)) {
    *error = path + " exists and is not a socket";
    return false;
  }
  asio::io_context io;
  asio::local::stream_protocol::socket probe(io);
  asio::error_code ec;
  // A connect succeeds only while some process listens on the socket.
  probe.connect(asio::local::stream_protocol::endpoint(path), ec);
  if (!ec) {
    *error = "another server answers on " + path;
    return false;
  }
  ::unlink(path.c_str());
  return true;
}

}  // namespace

std::optional<AdminAddress> ParseAdminAddress(const std::string& text, std::string* error) {
  AdminAddress a;
  if (text == "off") {
    a.kind = AdminAddress::Kind::Off;
    return a;
  }
  if (text.find('/') != std::string::npos) {
    // sun_path must also hold the terminating NUL, so the path may be at most its size minus one.
    if (text.size() >= sizeof(sockaddr_un{}.sun_path)) {
      *error = "the admin socket path is too long (at most " + std::to_string(sizeof(sockaddr_un{}.sun_path) - 1) +
               " bytes)";
      return std::nullopt;
    }
    a.kind = AdminAddress::Kind::Unix;
    a.path = text;
    return a;
  }
  // The last colon splits off the port, so IPv6 colons stay in the host: "[::1]:9000" gives host
  // "::1" and port 9000.
  const auto colon = text.rfind(':');
  std::string host = colon == std::string::npos ? std::string() : text.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (colon == std::string::npos || !ParsePort(std::string_view(text).substr(colon + 1), &a.port) || host.empty()) {
    *error = "--admin takes a socket path, HOST:PORT on a loopback address, or off";
    return std::nullopt;
  }
  asio::error_code ec;
  // make_address takes only numeric addresses, so names such as "localhost" are refused here too.
  const auto address = asio::ip::make_address(host, ec);
  if (ec || !address.is_loopback()) {
    *error = "--admin " + text +
             ": the admin interface listens only on a loopback address (127.0.0.1 or ::1) or a Unix socket; "
             "anything else would open it to the network";
    return std::nullopt;
  }
  a.kind = AdminAddress::Kind::Tcp;
  // Stored in canonical form, as Open parses it again.
  a.host = address.to_string();
  return a;
}

AdminDoor::AdminDoor(asio::io_context& io, Handler handler, LogFn log, AdminLimits limits)
    : io_(io), handler_(std::move(handler)), log_(std::move(log)), limits_(limits), acceptor_(io), retry_(io) {}

AdminDoor::~AdminDoor() { Close(); }

bool AdminDoor::Open(const AdminAddress& address, std::string* error) {
  asio::error_code ec;
  if (address.kind == AdminAddress::Kind::Unix) {
    if (!ClearStaleSocket(address.path, error)) return false;
    const asio::local::stream_protocol::endpoint ep(address.path);
    acceptor_.open(asio::generic::stream_protocol(AF_UNIX, 0), ec);
    // Created owner-only from the start: no moment in which others may connect.
    const mode_t old = ::umask(077);
    if (!ec) acceptor_.bind(asio::generic::stream_protocol::endpoint(ep), ec);
    ::umask(old);
    if (!ec) ::chmod(address.path.c_str(), 0600);
    if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
      *error = "cannot listen on the admin socket " + address.path + ": " + ec.message();
      // Closing on failure leaves listening() false.
      acceptor_.close(ec);
      return false;
    }
    socketPath_ = address.path;
    where_ = address.path;
  } else if (address.kind == AdminAddress::Kind::Tcp) {
    const asio::ip::tcp::endpoint ep(asio::ip::make_address(address.host, ec), address.port);
    if (!ec) acceptor_.open(asio::generic::stream_protocol(ep.protocol().family(), IPPROTO_TCP), ec);
    // Lets the port be bound again while old connections linger in TIME_WAIT.
    if (!ec) acceptor_.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor_.bind(asio::generic::stream_protocol::endpoint(ep), ec);
    if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
      *error = "cannot listen on the admin address " + address.host + ":" + std::to_string(address.port) + ": " +
               ec.message();
      acceptor_.close(ec);
      return false;
    }
    // The port sits at the same place in IPv4 and IPv6 socket addresses.
    const auto local = acceptor_.local_endpoint();
    // With port 0 the system picks a port; the bound one is read back for where() and port().
    port_ = ntohs(reinterpret_cast<const sockaddr_in*>(local.data())->sin_port);
    where_ = std::to_string(port_);
  } else {
    // Default and Off open nothing and start no accept loop.
    return true;
  }
  Accept();
  return true;
}

void AdminDoor::Close() {
  asio::error_code ec;
  // Cancelling the retry keeps a pending wait from starting Accept after the close.
  retry_.cancel();
  if (acceptor_.is_open()) acceptor_.close(ec);
  if (!socketPath_.empty()) {
    ::unlink(socketPath_.c_str());
    socketPath_.clear();
  }
}

void AdminDoor::Accept() {
  // Each completion starts exactly one new accept, directly or through the retry timer, so one
  // accept is pending at a time.
  acceptor_.async_accept([this](asio::error_code ec, Socket socket) {
    if (ec == asio::error::operation_aborted || !acceptor_.is_open()) return;
    if (ec) {
      // Out of descriptors, most likely: wait a little instead of spinning.
      if (!failing_) log_("admin: accept failed: " + ec.message() + "; retrying every 100 ms");
      // Only the first failure of a run is logged; a success resets the flag so the next run is
      // logged again.
      failing_ = true;
      retry_.expires_after(kRetryAfterError);
      retry_.async_wait([this](asio::error_code e) {
        if (!e) Accept();
      });
      return;
    }
    failing_ = false;
    // Excess connections are accepted and closed at once rather than left in the backlog: with
    // maxOpen 4 and four live sessions, a fifth is closed.
    if (*open_ >= limits_.maxOpen) {
      socket.close(ec);
    } else {
      // The session keeps itself alive through its pending handlers; the door holds no reference
      // to it.
      std::make_shared<AdminSession>(std::move(socket), limits_, open_)->Start(handler_);
    }
    Accept();
  });
}

}  // namespace vorlan::server
