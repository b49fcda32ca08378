// The floor under the game server's throughput: what a play costs any
// server, with nothing of the game in it. Connections join a group of six
// with their first frame; every later frame one of them sends is written to
// all six, as a play report is. One io_context, one thread, as the game.
#pragma once

#include "server/asio_config.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "protocol/frame.h"

namespace vorlan::bench {

// Bytes of a fan-out frame: the group a joining connection belongs to, and
// the number of the frame in its group's sequence.
inline constexpr std::size_t kFanOutGroupAt = 4, kFanOutSeqAt = 8;

inline uint32_t ReadU32(const Frame& f, std::size_t at) {
  return uint32_t{f[at]} << 24 | uint32_t{f[at + 1]} << 16 | uint32_t{f[at + 2]} << 8 | f[at + 3];
}
inline void WriteU32(Frame& f, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) f[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

class FanOutSession : public std::enable_shared_from_this<FanOutSession> {
 public:
  using Group = std::vector<std::shared_ptr<FanOutSession>>;
  FanOutSession(asio::ip::tcp::socket s, std::map<uint32_t, Group>& groups)
      : socket_(std::move(s)), groups_(groups) {
    socket_.set_option(asio::ip::tcp::no_delay(true));
  }

  void Read() {
    asio::async_read(socket_, asio::buffer(in_), [self = shared_from_this()](asio::error_code ec, std::size_t) {
      if (ec) return;
      if (!self->group_) {
        self->Join();
      } else {
        for (const auto& member : *self->group_) member->Send(self->in_);
      }
      self->Read();
    });
  }

 private:
  void Join() {
    group_ = &groups_[ReadU32(in_, kFanOutGroupAt)];
    group_->push_back(shared_from_this());
    if (group_->size() < 6) return;
    Frame start{};  // sequence 0: the first member goes
    for (const auto& member : *group_) member->Send(start);
  }

  // Frames queue while a write is out; the queue keeps its room.
  void Send(const Frame& f) {
    queued_.push_back(f);
    if (!writing_) WriteNext();
  }
  void WriteNext() {
    sending_.clear();
    writing_ = !queued_.empty();
    if (!writing_) return;
    sending_.swap(queued_);
    asio::async_write(socket_, asio::buffer(sending_.data(), sending_.size() * kFrameSize),
                      [self = shared_from_this()](asio::error_code ec, std::size_t) {
                        if (!ec) self->WriteNext();
                      });
  }

  asio::ip::tcp::socket socket_;
  std::map<uint32_t, Group>& groups_;
  Group* group_ = nullptr;
  Frame in_{};
  std::vector<Frame> queued_, sending_;
  bool writing_ = false;
};

class FanOutServer {
 public:
  explicit FanOutServer(asio::ip::tcp::acceptor& acceptor) : acceptor_(acceptor) { Accept(); }
  // The sessions hold each other through their groups: let go of them all.
  ~FanOutServer() { groups_.clear(); }

 private:
  void Accept() {
    acceptor_.async_accept([this](asio::error_code ec, asio::ip::tcp::socket s) {
      if (ec) return;
      std::make_shared<FanOutSession>(std::move(s), groups_)->Read();
      Accept();
    });
  }

  asio::ip::tcp::acceptor& acceptor_;
  std::map<uint32_t, FanOutSession::Group> groups_;
};

}  // namespace vorlan::bench
