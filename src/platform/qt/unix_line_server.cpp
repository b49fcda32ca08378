#include "platform/qt/unix_line_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vorlan::qt {
namespace {

// A request line longer than this is no command: the client is dropped.
constexpr std::size_t kMaxLine = 64 * 1024;

// Writes the whole answer; a client that stops reading for a second is
// dropped rather than waited for.
bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, 1000) <= 0) return false;
    } else if (!(n < 0 && errno == EINTR)) {
      return false;
    }
  }
  return true;
}

}  // namespace

UnixLineServer::UnixLineServer(const std::string& path, Handler handler)
    : handler_(std::move(handler)) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof addr.sun_path) {
    std::fprintf(stderr, "vorlan: control socket path is empty or too long: %s\n", path.c_str());
    return;
  }
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return;
  ::unlink(path.c_str());  // a socket file left by an earlier run
  // Created owner-only from the start, not narrowed after others could connect.
  const mode_t old = ::umask(0077);
  const bool bound = ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::umask(old);
  if (!bound || ::listen(fd_, 8) != 0) {
    std::fprintf(stderr, "vorlan: cannot listen on control socket %s: %s\n", path.c_str(),
                 std::strerror(errno));
    ::close(fd_);
    fd_ = -1;
    return;
  }
  listener_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
  QObject::connect(listener_.get(), &QSocketNotifier::activated, [this] { Accept(); });
}

UnixLineServer::~UnixLineServer() {
  while (!clients_.empty()) Drop(clients_.begin()->first);
  listener_.reset();
  if (fd_ >= 0) ::close(fd_);
}

void UnixLineServer::Accept() {
  for (;;) {
    const int client = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (client < 0) return;
    auto* notifier = new QSocketNotifier(client, QSocketNotifier::Read);
    clients_[client] = Client{notifier, {}};
    QObject::connect(notifier, &QSocketNotifier::activated, [this, client] { Readable(client); });
  }
}

void UnixLineServer::Readable(int fd) {
  auto it = clients_.find(fd);
  if (it == clients_.end()) return;
  char buf[4096];
  const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
  if (n <= 0) {
    Drop(fd);
    return;
  }
  it->second.buffer.append(buf, static_cast<std::size_t>(n));
  // A command may run the event loop (a sync, a dialog): the client's next
  // lines wait until this one is answered, so answers keep their order.
  it->second.notifier->setEnabled(false);
  for (;;) {
    it = clients_.find(fd);
    if (it == clients_.end()) return;
    std::string& buffer = it->second.buffer;
    const std::size_t end = buffer.find('\n');
    if (end == std::string::npos) break;
    std::string line = buffer.substr(0, end);
    buffer.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string answer = handler_(line) + "\n";
    if (!WriteAll(fd, answer)) {
      Drop(fd);
      return;
    }
  }
  if (it->second.buffer.size() > kMaxLine) {
    Drop(fd);
    return;
  }
  it->second.notifier->setEnabled(true);
}

void UnixLineServer::Drop(int fd) {
  auto it = clients_.find(fd);
  if (it == clients_.end()) return;
  // The notifier may be the one whose signal is running: it goes once that
  // returns.
  it->second.notifier->setEnabled(false);
  it->second.notifier->deleteLater();
  ::close(fd);
  clients_.erase(it);
}

}  // namespace vorlan::qt
