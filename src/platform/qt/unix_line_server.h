// A line-per-request server on a Unix socket, watched by the Qt event loop
// through socket notifiers: each line read from a client is answered with
// the handler's line. Only the owner of the process may connect.
#pragma once

#include <QSocketNotifier>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace vorlan::qt {

class UnixLineServer {
 public:
  using Handler = std::function<std::string(const std::string& line)>;
  UnixLineServer(const std::string& path, Handler handler);
  ~UnixLineServer();
  UnixLineServer(const UnixLineServer&) = delete;
  UnixLineServer& operator=(const UnixLineServer&) = delete;
  bool listening() const { return fd_ >= 0; }

 private:
  struct Client {
    QSocketNotifier* notifier = nullptr;
    std::string buffer;
  };
  void Accept();
  void Readable(int fd);
  void Drop(int fd);

  Handler handler_;
  int fd_ = -1;
  std::unique_ptr<QSocketNotifier> listener_;
  std::map<int, Client> clients_;
};

}  // namespace vorlan::qt
