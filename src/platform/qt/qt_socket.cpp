#include "platform/qt/qt_socket.h"

#include "platform/qt/qt_event_loop.h"

namespace vorlan::qt {

QtSocket::QtSocket(QtEventLoop& loop) {
  socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
  QObject::connect(&socket_, &QTcpSocket::readyRead, [this, &loop] {
    if (onDataArrival) onDataArrival();
    loop.AfterEvent();
  });
  QObject::connect(&socket_, &QTcpSocket::disconnected, [this, &loop] {
    if (onPeerClosed) onPeerClosed();
    loop.AfterEvent();
  });
  QObject::connect(&socket_, &QTcpSocket::errorOccurred, [this](QAbstractSocket::SocketError) {
    if (socket_.state() != QAbstractSocket::ConnectedState) failed_ = true;
  });
}

void QtSocket::Connect(const std::string& host, uint16_t port) {
  failed_ = false;
  socket_.abort();
  socket_.connectToHost(QString::fromStdString(host), port);
}

void QtSocket::Close() {
  // A graceful close: bytes already written (the leave frame) still go out.
  socket_.disconnectFromHost();
  if (socket_.state() != QAbstractSocket::UnconnectedState &&
      socket_.state() != QAbstractSocket::ClosingState) {
    socket_.abort();
  }
}

SocketState QtSocket::State() const {
  switch (socket_.state()) {
    case QAbstractSocket::ConnectedState: return SocketState::Connected;
    case QAbstractSocket::HostLookupState:
    case QAbstractSocket::ConnectingState: return SocketState::Connecting;
    default: return SocketState::Closed;
  }
}

void QtSocket::Send(const uint8_t* data, std::size_t len) {
  if (socket_.state() != QAbstractSocket::ConnectedState) return;
  socket_.write(reinterpret_cast<const char*>(data), static_cast<qint64>(len));
  socket_.flush();
}

std::vector<uint8_t> QtSocket::ReadAll() {
  QByteArray bytes = socket_.readAll();
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace vorlan::qt
