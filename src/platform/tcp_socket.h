// The game connection: one TCP client socket.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vorlan {

enum class SocketState { Closed, Connecting, Connected };

class TcpSocket {
 public:
  virtual ~TcpSocket() = default;
  virtual void Connect(const std::string& host, uint16_t port) = 0;
  virtual void Close() = 0;
  virtual SocketState State() const = 0;
  virtual void Send(const uint8_t* data, std::size_t len) = 0;
  // Every byte waiting to be read.
  virtual std::vector<uint8_t> ReadAll() = 0;
  // True after a connect attempt failed (refused, unreachable, timed out)
  // until the next Connect.
  virtual bool ConnectFailed() const = 0;

  // Events, raised on the loop's thread.
  std::function<void()> onDataArrival;
  std::function<void()> onPeerClosed;
};

}  // namespace vorlan
