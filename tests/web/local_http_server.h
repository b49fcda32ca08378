// A small HTTP/1.0 server on loopback for the web-pane tests: fixed pages by
// path, every requested path recorded.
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
  };
  LocalHttpServer();
  void Serve(const QString& path, Page page) { pages_[path] = std::move(page); }
  quint16 port() const { return server_.serverPort(); }
  QString Url(const QString& path) const {
    return QString("http://127.0.0.1:%1%2").arg(port()).arg(path);
  }
  const QStringList& requested() const { return requested_; }

 private:
  void Answer(QTcpSocket* socket);

  QTcpServer server_;
  QMap<QString, Page> pages_;
  QStringList requested_;
};

}  // namespace vorlan::testing
