// A small HTTP/1.0 server on loopback for the web-pane tests: fixed pages by
// path, sent at once or trickled, every requested path and its sender
// recorded.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QStringList>
#include <QTcpServer>

namespace vorlan::testing {

class LocalHttpServer {
 public:
  struct Page {
    int status = 200;
    QByteArray contentType = "text/html; charset=utf-8";
    QByteArray body;
    int dripMs = 0;  // above 0: the body goes out one byte per this many ms
  };
  LocalHttpServer();
  void Serve(const QString& path, Page page) { pages_[path] = std::move(page); }
  quint16 port() const { return server_.serverPort(); }
  QString Url(const QString& path) const {
    return QString("http://127.0.0.1:%1%2").arg(port()).arg(path);
  }
  const QStringList& requested() const { return requested_; }
  // The address each request came from, in order.
  const QStringList& peers() const { return peers_; }

 private:
  void Answer(QTcpSocket* socket);

  QTcpServer server_;
  QMap<QString, Page> pages_;
  QStringList requested_;
  QStringList peers_;
};

}  // namespace vorlan::testing
