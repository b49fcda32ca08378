/*
 * Accepts loopback connections on a port the system picks and waits on each one until its request
 * header is complete. It then records the path and the sender and answers with the page registered
 * for that path, or with a 404 page. Replies are HTTP/1.0 with Connection: close and a
 * Content-Length taken from the body. A page whose dripMs is above 0 gets its header at once, then
 * one body byte per timer tick, and the socket closes after the last byte.
 */
#include "local_http_server.h"

#include <QTcpSocket>
#include <QTimer>

namespace vorlan::testing {

LocalHttpServer::LocalHttpServer() {
  // Port 0 lets the system choose a free port, and port() reads it back.
  server_.listen(QHostAddress::LocalHost, 0);
  QObject::connect(&server_, &QTcpServer::newConnection, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Answer(socket); });
      QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
  });
}

void LocalHttpServer::Answer(QTcpSocket* socket) {
  const QByteArray request = socket->peek(8192);
  // Peeking leaves the bytes in the socket, so a header that arrives over several readyRead
  // signals is seen whole on a later call.
  if (!request.contains("\r\n\r\n")) return;  // wait for the whole header
  socket->readAll();
  const QList<QByteArray> line = request.left(request.indexOf("\r\n")).split(' ');
  const QString path = line.size() >= 2 ? QString::fromLatin1(line[1]) : QString();
  requested_ << path;
  peers_ << socket->peerAddress().toString();
  const auto it = pages_.find(path);
  const Page page = it != pages_.end() ? *it : Page{404, "text/html", "<p>not here</p>"};
  QByteArray reply = "HTTP/1.0 " + QByteArray::number(page.status) + " X\r\n";
  reply += "Content-Type: " + page.contentType + "\r\n";
  reply += "Content-Length: " + QByteArray::number(page.body.size()) + "\r\n";
  reply += "Connection: close\r\n\r\n";
  if (page.dripMs > 0) {
    socket->write(reply);
    auto* drip = new QTimer(socket);
    // The lambda owns a copy of the body and a running offset, and the timer is a child of the
    // socket, so both go away when the socket is deleted after it disconnects.
    QObject::connect(drip, &QTimer::timeout, socket, [socket, drip, body = page.body, sent = 0]() mutable {
      if (sent >= body.size()) {
        drip->stop();
        socket->disconnectFromHost();
        return;
      }
      socket->write(body.mid(sent++, 1));
    });
    drip->start(page.dripMs);
    return;
  }
  socket->write(reply + page.body);
  socket->disconnectFromHost();
}

}  // namespace vorlan::testing
