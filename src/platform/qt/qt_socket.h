// The game connection on QTcpSocket.
#pragma once

#include <QTcpSocket>

#include "platform/tcp_socket.h"

namespace vorlan::qt {

class QtEventLoop;

class QtSocket : public TcpSocket {
 public:
  explicit QtSocket(QtEventLoop& loop);
  void Connect(const std::string& host, uint16_t port) override;
  void Close() override;
  SocketState State() const override;
  void Send(const uint8_t* data, std::size_t len) override;
  std::vector<uint8_t> ReadAll() override;
  bool ConnectFailed() const override { return failed_; }

 private:
  QTcpSocket socket_;
  bool failed_ = false;
};

}  // namespace vorlan::qt
