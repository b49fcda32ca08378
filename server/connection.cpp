#include "server/connection.h"

#include <utility>

namespace vorlan::server {

Connection::Connection(asio::ip::tcp::socket socket, std::chrono::milliseconds idleLimit, std::size_t maxQueued)
    : socket_(std::move(socket)), idleTimer_(static_cast<asio::io_context&>(asio::query(socket_.get_executor(), asio::execution::context))), idleLimit_(idleLimit), maxQueued_(maxQueued) {
  asio::error_code ec;
  socket_.set_option(asio::ip::tcp::no_delay(true), ec);
  // Send tries the socket at once and must not wait on it.
  socket_.non_blocking(true, ec);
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
  if (!writing_) {
    // Nothing waits before it: the frame goes straight into the socket, as
    // it almost always can, with nothing queued or allocated and no
    // handler to run afterwards. Whatever the socket does not take (it is
    // full, or failed) waits in the queue for an asynchronous write, which
    // also reports a failure the way a queued frame always has.
    Frame out = frame;
    WriteBE16(out, kTokenOffset, token);
    asio::error_code ec;
    const std::size_t sent = socket_.send(asio::buffer(out), 0, ec);
    if (!ec && sent == kFrameSize) return;
    queued_.push_back(out);
    firstSent_ = ec ? 0 : sent;
    WriteNext();
    return;
  }
  if (queued_.size() + sending_.size() >= maxQueued_) {
    // A peer that does not read would make us hold its frames forever.
    Shutdown();
    return;
  }
  queued_.push_back(frame);
  WriteBE16(queued_.back(), kTokenOffset, token);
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
  writing_ = true;
  // Everything queued goes out in one write: the frames lie back to back in
  // one array, and while frames keep coming both arrays keep their room.
  // The first may have gone out in part already (see Send).
  sending_.clear();
  sending_.swap(queued_);
  const std::size_t skip = std::exchange(firstSent_, 0);
  asio::async_write(socket_, asio::buffer(sending_.data(), sending_.size() * kFrameSize) + skip,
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
  if (!writing_) Shutdown();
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
