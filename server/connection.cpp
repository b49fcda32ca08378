#include "server/connection.h"

namespace vorlan::server {

Connection::Connection(asio::ip::tcp::socket socket, std::chrono::milliseconds idleLimit, std::size_t maxQueued)
    : socket_(std::move(socket)), idleTimer_(socket_.get_executor()), idleLimit_(idleLimit), maxQueued_(maxQueued) {
  asio::error_code ec;
  socket_.set_option(asio::ip::tcp::no_delay(true), ec);
}

Connection::~Connection() {
  if (releaseHook_) releaseHook_();
}

void Connection::Start(FrameHandler onFrame, CloseHandler onClose) {
  SetHandlers(std::move(onFrame), std::move(onClose));
  ArmIdleTimer();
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
    if (!self->gate_.Admit(self->in_, std::chrono::steady_clock::now())) {
      self->Shutdown();
      return;
    }
    self->ArmIdleTimer();
    // Handlers get a copy: the buffer is reused by the next read.
    const Frame frame = self->in_;
    if (auto handler = self->onFrame_) (*handler)(frame);
    if (self->open_) self->ReadFrame();
  });
}

void Connection::ArmIdleTimer() {
  idleTimer_.expires_after(idleLimit_);
  idleTimer_.async_wait([weak = weak_from_this()](asio::error_code ec) {
    if (ec) return;  // re-armed or cancelled
    if (auto self = weak.lock()) self->Shutdown();
  });
}

void Connection::Send(const Frame& frame, uint16_t token) {
  if (!open_ || closeWhenDrained_) return;
  if (out_.size() >= maxQueued_) {
    // A peer that does not read would make us hold its frames forever.
    Shutdown();
    return;
  }
  out_.push_back(frame);
  WriteBE16(out_.back(), kTokenOffset, token);
  if (!writing_) WriteNext();
}

void Connection::WriteNext() {
  if (out_.empty()) {
    writing_ = false;
    if (closeWhenDrained_) Shutdown();
    return;
  }
  writing_ = true;
  // Gather what is queued (up to a bound) into one write.
  std::size_t count = std::min<std::size_t>(out_.size(), 64);
  std::vector<asio::const_buffer> buffers;
  buffers.reserve(count);
  for (std::size_t i = 0; i < count; ++i) buffers.emplace_back(asio::buffer(out_[i]));
  asio::async_write(socket_, buffers, [self = shared_from_this(), count](asio::error_code ec, std::size_t) {
    if (!self->open_) return;
    if (ec) {
      self->Shutdown();
      return;
    }
    self->out_.erase(self->out_.begin(), self->out_.begin() + static_cast<std::ptrdiff_t>(count));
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
  out_.clear();
  // The handler may drop the last reference held elsewhere; keep ourselves
  // alive until it returns.
  auto keep = shared_from_this();
  CloseHandler onClose = std::move(onClose_);
  onFrame_ = nullptr;
  if (onClose) onClose();
}

}  // namespace vorlan::server
