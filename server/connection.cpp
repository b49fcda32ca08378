#include "server/connection.h"


namespace vorlan::server {

Connection::Connection(asio::ip::tcp::socket socket, std::chrono::milliseconds idleLimit, std::size_t maxQueued)
    : socket_(std::move(socket)), idleTimer_(static_cast<asio::io_context&>(asio::query(socket_.get_executor(), asio::execution::context))), idleLimit_(idleLimit), maxQueued_(maxQueued) {
  asio::error_code ec;
  socket_.set_option(asio::ip::tcp::no_delay(true), ec);
}

Connection::~Connection() {
  if (releaseHook_) releaseHook_();
}

void Connection::Start(FrameHandler onFrame, CloseHandler onClose) {
  SetHandlers(std::move(onFrame), std::move(onClose));
  lastHeard_ = Clock::now();
  ArmIdleTimer(lastHeard_ + idleLimit_);
  ReadFrame();
}

void Connection::SetHandlers(FrameHandler onFrame, CloseHandler onClose) {
  onFrame_ = onFrame ? std::make_shared<FrameHandler>(std::move(onFrame)) : nullptr;
  onClose_ = std::move(onClose);
}

void Connection::ReadFrame() {
  // The stream is cut into frames by counting: the read completes only with
  // all 272 bytes, however the peer splits them.
  asio::async_read(socket_, asio::buffer(in_), [self = shared_from_this()](asio::error_code ec, std::size_t) {
    if (!self->open_) return;
    if (ec) {
      self->Shutdown();
      return;
    }
    ++self->framesIn_;
    const auto now = Clock::now();
    if (!self->gate_.Admit(self->in_, now)) {
      self->Shutdown();
      return;
    }
    self->lastHeard_ = now;  // the idle timer looks at it when it runs out
    // The next read into the buffer starts only once the handler is done.
    if (auto handler = self->onFrame_) (*handler)(self->in_);
    if (self->open_) self->ReadFrame();
  });
}

// The timer is not moved at every frame (a cancel, a wasted handler and a
// new wait each time): when it runs out, it looks at when the peer was last
// heard and either drops the connection or waits for the rest.
void Connection::ArmIdleTimer(Clock::time_point deadline) {
  idleTimer_.expires_at(deadline);
  idleTimer_.async_wait([weak = weak_from_this()](asio::error_code ec) {
    if (ec) return;  // cancelled
    auto self = weak.lock();
    if (!self || !self->open_) return;
    const auto quietUntil = self->lastHeard_ + self->idleLimit_;
    if (Clock::now() < quietUntil) {
      self->ArmIdleTimer(quietUntil);
    } else {
      self->Shutdown();
    }
  });
}

void Connection::Send(const Frame& frame, uint16_t token) {
  if (!open_ || closeWhenDrained_) return;
  if (queued_.size() + sending_.size() >= maxQueued_) {
    // A peer that does not read would make us hold its frames forever.
    Shutdown();
    return;
  }
  // Through the queue even when the socket is free: while a write is out,
  // the frames that follow gather behind it and go out in one send, which
  // under load costs fewer system calls than a send for every frame.
  queued_.push_back(frame);
  WriteBE16(queued_.back(), kTokenOffset, token);
  if (!writing_ && !held_) WriteNext();
}

void Connection::WriteNext() {
  if (queued_.empty()) {
    // Drained: the arrays give their room back. Most connections are idle
    // most of the time, and a few frames' room kept by each of thousands
    // was the larger part of the server's memory per connection. (Assigning
    // {} would keep the room: it is an assignment from an empty list.)
    std::vector<Frame>().swap(sending_);
    std::vector<Frame>().swap(queued_);
    writing_ = false;
    if (closeWhenDrained_) Shutdown();
    return;
  }
  if (held_) {
    // The queued frames wait for Release.
    sending_.clear();
    writing_ = false;
    return;
  }
  writing_ = true;
  // Everything queued goes out in one write: the frames lie back to back in
  // one array, and while frames keep coming both arrays keep their room.
  sending_.clear();
  sending_.swap(queued_);
  asio::async_write(socket_, asio::buffer(sending_.data(), sending_.size() * kFrameSize),
                    [self = shared_from_this()](asio::error_code ec, std::size_t) {
                      if (!self->open_) return;
                      if (ec) {
                        self->Shutdown();
                        return;
                      }
                      self->WriteNext();
                    });
}

void Connection::CloseAfterSending() {
  if (!open_) return;
  closeWhenDrained_ = true;
  if (!writing_ && queued_.empty()) Shutdown();  // else once the held frames are out
}

void Connection::Release() {
  if (!held_) return;
  held_ = false;
  if (open_ && !writing_) WriteNext();
}

void Connection::Close() { Shutdown(); }

void Connection::Shutdown() {
  if (!open_) return;
  open_ = false;
  asio::error_code ec;
  idleTimer_.cancel();
  socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
  socket_.close(ec);
  // The frames of a write still in flight stay until its handler has run.
  queued_.clear();
  // The handler may drop the last reference held elsewhere; keep ourselves
  // alive until it returns.
  auto keep = shared_from_this();
  CloseHandler onClose = std::move(onClose_);
  onFrame_ = nullptr;
  if (onClose) onClose();
}

}  // namespace vorlan::server
