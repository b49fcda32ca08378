// A Unix socket that forwards every connection to another one: put in front
// of a database's socket, it lets a test cut one client off the database
// (open connections closed, new ones closed at once) while others go on.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace vorlan::server::testing {

class UnixForwarder {
 public:
  UnixForwarder(std::string listenPath, std::string targetPath)
      : listenPath_(std::move(listenPath)), target_(std::move(targetPath)) {
    ::unlink(listenPath_.c_str());
    listen_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un addr = Address(listenPath_);
    if (::bind(listen_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 &&
        ::listen(listen_, 16) == 0) {
      ok_ = true;
      thread_ = std::thread([this] { Run(); });
    }
  }
  ~UnixForwarder() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (const Pair& p : pairs_) CloseBoth(p);
    ::close(listen_);
    ::unlink(listenPath_.c_str());
  }
  bool ok() const { return ok_; }
  // Closes every forwarded connection and refuses new ones until Restore.
  void Cut() {
    cutDone_ = false;
    cut_ = true;
    while (!cutDone_ && !stop_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  void Restore() { cut_ = false; }

 private:
  struct Pair {
    int a, b;
  };
  static sockaddr_un Address(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    return addr;
  }
  static void CloseBoth(const Pair& p) {
    ::close(p.a);
    ::close(p.b);
  }

  void Run() {
    while (!stop_) {
      if (cut_ && !cutDone_) {
        for (const Pair& p : pairs_) CloseBoth(p);
        pairs_.clear();
        cutDone_ = true;
      }
      std::vector<pollfd> fds{{listen_, POLLIN, 0}};
      for (const Pair& p : pairs_) {
        fds.push_back({p.a, POLLIN, 0});
        fds.push_back({p.b, POLLIN, 0});
      }
      if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
      // The pairs polled; one accepted now is read on the next round.
      const std::size_t polled = pairs_.size();
      if (fds[0].revents & POLLIN) Accept();
      // Backwards: a pair that ends is erased without moving the ones before it.
      for (std::size_t i = polled; i-- > 0;) {
        const bool fromA = fds[1 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR);
        const bool fromB = fds[2 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR);
        if ((fromA && !Copy(pairs_[i].a, pairs_[i].b)) ||
            (fromB && !Copy(pairs_[i].b, pairs_[i].a))) {
          CloseBoth(pairs_[i]);
          pairs_.erase(pairs_.begin() + static_cast<std::ptrdiff_t>(i));
        }
      }
    }
  }

  void Accept() {
    const int client = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return;
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un addr = Address(target_);
    if (cut_ || ::connect(server, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
      CloseBoth({client, server});
      return;
    }
    pairs_.push_back({client, server});
  }

  // False when `from` has closed or either side failed.
  static bool Copy(int from, int to) {
    char buf[65536];
    const ssize_t n = ::recv(from, buf, sizeof buf, 0);
    if (n <= 0) return false;
    for (ssize_t sent = 0; sent < n;) {
      const ssize_t k = ::send(to, buf + sent, static_cast<std::size_t>(n - sent), MSG_NOSIGNAL);
      if (k <= 0) return false;
      sent += k;
    }
    return true;
  }

  std::string listenPath_, target_;
  int listen_ = -1;
  bool ok_ = false;
  std::atomic<bool> stop_{false}, cut_{false}, cutDone_{true};
  std::thread thread_;
  std::vector<Pair> pairs_;  // the thread's own
};

}  // namespace vorlan::server::testing
