#include "platform/qt/qt_socket.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <cerrno>
#include <string>
#include <thread>
#include <utility>

#include "platform/qt/qt_event_loop.h"

namespace vorlan::qt {
namespace {

std::shared_ptr<addrinfo> ResolveAddresses(const std::string& host, uint16_t port, int flags) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = flags;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return nullptr;
  return std::shared_ptr<addrinfo>(found, freeaddrinfo);
}

}  // namespace

// A name lookup on a thread of its own; the answer comes back through the
// event loop, and only while the socket still waits for this lookup.
struct QtSocket::Lookup {
  QtSocket* socket;
};

QtSocket::QtSocket(QtEventLoop& loop) : loop_(loop) {}

QtSocket::~QtSocket() { Release(); }

void QtSocket::Connect(const std::string& host, uint16_t port) {
  Release();
  failed_ = false;
  state_ = SocketState::Connecting;
  // An address needs no lookup; a name is looked up without holding the
  // table still while a slow name server answers.
  if (auto numeric = ResolveAddresses(host, port, AI_NUMERICHOST | AI_NUMERICSERV)) {
    addresses_ = std::move(numeric);
    next_ = addresses_.get();
    TryNextAddress();
    return;
  }
  auto lookup = std::make_shared<struct Lookup>(Lookup{this});
  lookup_ = lookup;
  std::weak_ptr<struct Lookup> waiting = lookup;
  std::thread([waiting, host, port] {
    std::shared_ptr<addrinfo> found = ResolveAddresses(host, port, AI_NUMERICSERV);
    QMetaObject::invokeMethod(QCoreApplication::instance(), [waiting, found] {
      if (auto l = waiting.lock(); l && l->socket->lookup_ == l) l->socket->Resolved(found);
    }, Qt::QueuedConnection);
  }).detach();
}

void QtSocket::Resolved(std::shared_ptr<addrinfo> addresses) {
  lookup_.reset();
  addresses_ = std::move(addresses);
  next_ = addresses_ ? addresses_.get() : nullptr;
  TryNextAddress();
  loop_.AfterEvent();
}

// Each address of the name in turn, as long as the ones before refuse.
void QtSocket::TryNextAddress() {
  for (; next_; next_ = next_->ai_next) {
    const addrinfo* a = next_;
    fd_ = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd_ < 0) continue;
    const int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (connect(fd_, a->ai_addr, a->ai_addrlen) == 0 || errno == EINPROGRESS) {
      next_ = next_->ai_next;
      writable_.reset(new QSocketNotifier(fd_, QSocketNotifier::Write));
      QObject::connect(writable_.get(), &QSocketNotifier::activated, [this] { Connecting(); });
      return;
    }
    ::close(fd_);
    fd_ = -1;
  }
  Fail();
}

void QtSocket::Connecting() {
  if (state_ == SocketState::Connected) {
    FlushPending();
    return;
  }
  int error = 0;
  socklen_t len = sizeof error;
  if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &len) != 0) error = errno;
  if (error == EINPROGRESS || error == EALREADY) return;
  if (error != 0) {
    writable_.reset();
    ::close(fd_);
    fd_ = -1;
    TryNextAddress();
    loop_.AfterEvent();
    return;
  }
  state_ = SocketState::Connected;
  addresses_.reset();
  next_ = nullptr;
  writable_->setEnabled(false);
  readable_.reset(new QSocketNotifier(fd_, QSocketNotifier::Read));
  QObject::connect(readable_.get(), &QSocketNotifier::activated, [this] { Readable(); });
  loop_.AfterEvent();
}

void QtSocket::Readable() {
  bool closed = false;
  uint8_t buf[16384];
  for (;;) {
    const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n > 0) {
      inbox_.insert(inbox_.end(), buf, buf + n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    closed = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    break;
  }
  // What came before the peer's close is delivered first, as it was sent.
  if (!inbox_.empty() && onDataArrival) onDataArrival();
  if (closed && state_ == SocketState::Connected) {
    readable_.reset();
    writable_.reset();
    ::close(fd_);
    fd_ = -1;
    state_ = SocketState::Closed;
    pending_.clear();
    if (onPeerClosed) onPeerClosed();
  }
  loop_.AfterEvent();
}

void QtSocket::Send(const uint8_t* data, std::size_t len) {
  if (state_ != SocketState::Connected) return;
  pending_.insert(pending_.end(), data, data + len);
  FlushPending();
}

// Writes what the kernel takes now; the rest waits for the socket to be
// writable again.
void QtSocket::FlushPending() {
  std::size_t done = 0;
  while (done < pending_.size()) {
    const ssize_t n = ::send(fd_, pending_.data() + done, pending_.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // full for now, or broken: the read side sees the close
    }
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(done));
  if (writable_) writable_->setEnabled(!pending_.empty());
}

std::vector<uint8_t> QtSocket::ReadAll() { return std::exchange(inbox_, {}); }

void QtSocket::Close() {
  if (state_ == SocketState::Connected) {
    // A graceful close: bytes already written (the leave frame) still go
    // out. Unread bytes are taken first, since closing over them would reset
    // the connection and could cost the peer what we sent last.
    FlushPending();
    uint8_t buf[4096];
    while (::recv(fd_, buf, sizeof buf, 0) > 0) {
    }
    ::shutdown(fd_, SHUT_WR);
  }
  Release();
}

void QtSocket::Release() {
  lookup_.reset();
  readable_.reset();
  writable_.reset();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  addresses_.reset();
  next_ = nullptr;
  inbox_.clear();
  pending_.clear();
  state_ = SocketState::Closed;
}

void QtSocket::Fail() {
  Release();
  failed_ = true;
}

}  // namespace vorlan::qt
