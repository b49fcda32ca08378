// The game connection on a plain non-blocking TCP socket, watched by the Qt
// event loop through socket notifiers. Qt's own socket classes would bring
// all of Qt Network into the program's start-up for one client socket.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>
#include <netdb.h>

#include "platform/tcp_socket.h"

namespace vorlan::qt {

class QtEventLoop;

class QtSocket : public TcpSocket {
 public:
  explicit QtSocket(QtEventLoop& loop);
  ~QtSocket() override;
  void Connect(const std::string& host, uint16_t port) override;
  void Close() override;
  SocketState State() const override { return state_; }
  void Send(const uint8_t* data, std::size_t len) override;
  std::vector<uint8_t> ReadAll() override;
  bool ConnectFailed() const override { return failed_; }

 private:
  struct Lookup;
  void Resolved(std::shared_ptr<addrinfo> addresses);
  void TryNextAddress();
  void Connecting();
  void Readable();
  void FlushPending();
  void Release();
  void Fail();

  // A notifier may go from inside its own signal (a close while reading):
  // it is switched off at once and deleted once the signal has returned.
  struct DeleteLater {
    void operator()(QSocketNotifier* n) const {
      n->setEnabled(false);
      n->deleteLater();
    }
  };
  using Notifier = std::unique_ptr<QSocketNotifier, DeleteLater>;

  QtEventLoop& loop_;
  int fd_ = -1;
  SocketState state_ = SocketState::Closed;
  bool failed_ = false;
  // The running name lookup, if any: a new Connect or Close orphans it.
  std::shared_ptr<Lookup> lookup_;
  std::shared_ptr<addrinfo> addresses_;
  const addrinfo* next_ = nullptr;
  Notifier readable_;
  Notifier writable_;
  std::vector<uint8_t> inbox_;    // read, not yet taken by ReadAll
  std::vector<uint8_t> pending_;  // written, not yet taken by the kernel
};

}  // namespace vorlan::qt
