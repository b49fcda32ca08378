/*
 * Runs the test platform on a virtual clock. Timers share a TimerState with the loop, and the loop
 * fires the earliest due one, one at a time, advancing the clock to it. The socket keeps bytes in
 * memory and takes only what a connected state allows. The window fake records every post or send
 * to an open title.
 */
#include "platform/fake/fake_platform.h"

#include <algorithm>

namespace vorlan::fake {
namespace {

class FakeTimer : public Timer {
 public:
  FakeTimer(std::shared_ptr<FakeLoop::TimerState> s, const FakeLoop& loop)
      : s_(std::move(s)), loop_(loop) {}
  // The loop still holds this state, so the timer is only marked dead and FireNext skips it.
  ~FakeTimer() override { s_->alive = false; }
  void SetInterval(int ms) override {
    s_->interval = ms;
    s_->due = loop_.NowMs() + ms;
  }
  int Interval() const override { return s_->interval; }
  void SetEnabled(bool on) override {
    // Only an off-to-on switch reschedules, so enabling a running timer does not postpone it.
    if (on && !s_->enabled) s_->due = loop_.NowMs() + s_->interval;
    s_->enabled = on;
  }
  bool Enabled() const override { return s_->enabled; }

 private:
  std::shared_ptr<FakeLoop::TimerState> s_;
  const FakeLoop& loop_;
};

}  // namespace

std::unique_ptr<Timer> FakeLoop::CreateTimer(int intervalMs, std::function<void()> onTick) {
  auto s = std::make_shared<TimerState>();
  s->interval = intervalMs;
  s->onTick = std::move(onTick);
  timers_.push_back(s);
  return std::make_unique<FakeTimer>(s, *this);
}

bool FakeLoop::FireNext(int64_t until) {
  std::shared_ptr<TimerState> next;
  for (auto& s : timers_) {
    // The strict < gives equal due times to the earliest-created timer.
    if (s->alive && s->enabled && s->due <= until && (!next || s->due < next->due)) next = s;
  }
  if (!next) return false;
  now_ = std::max(now_, next->due);
  // max(1, …) keeps a zero interval from firing at the same instant forever: due 5 with interval 0
  // gives next due 6.
  next->due = now_ + std::max(1, next->interval);
  if (beforeTimer) beforeTimer();
  next->onTick();
  if (afterTimer) afterTimer();
  return true;
}

void FakeLoop::Advance(int64_t ms) {
  const int64_t target = now_ + ms;
  // Firing stops once Quit sets an exit code, but the clock still reaches the target.
  while (!exitCode_ && FireNext(target)) {
  }
  now_ = std::max(now_, target);
}

bool FakeLoop::WaitPumping(int limitMs, const std::function<bool()>& done) {
  const int64_t limit = now_ + limitMs;
  while (!done()) {
    if (now_ >= limit) return false;
    // Step one millisecond at a time so tests can act between events.
    if (!FireNext(now_ + 1)) ++now_;
  }
  return true;
}

void FakeSocket::Connect(const std::string& h, uint16_t p) {
  host = h;
  port = p;
  ++connects;
  // refuseConnects wins over acceptConnects.
  failed_ = refuseConnects;
  incoming_.clear();
  state_ = refuseConnects   ? SocketState::Closed
           : acceptConnects ? SocketState::Connected
                            : SocketState::Connecting;
}

void FakeSocket::Send(const uint8_t* data, std::size_t len) {
  if (state_ != SocketState::Connected) return;
  sent_.insert(sent_.end(), data, data + len);
}

std::vector<uint8_t> FakeSocket::ReadAll() {
  std::vector<uint8_t> out;
  out.swap(incoming_);
  return out;
}

void FakeSocket::Deliver(const std::vector<uint8_t>& bytes) {
  if (state_ != SocketState::Connected) return;
  incoming_.insert(incoming_.end(), bytes.begin(), bytes.end());
  if (onDataArrival) onDataArrival();
}

void FakeSocket::DeliverFrame(const std::array<uint8_t, 272>& frame) {
  Deliver(std::vector<uint8_t>(frame.begin(), frame.end()));
}

void FakeSocket::PeerCloses() {
  if (onPeerClosed) onPeerClosed();
}

std::vector<std::array<uint8_t, 272>> FakeSocket::SentFrames() const {
  std::vector<std::array<uint8_t, 272>> frames;
  // Only whole frames count: 600 bytes give two frames (544), and the last 56 are left out.
  for (std::size_t at = 0; at + 272 <= sent_.size(); at += 272) {
    std::array<uint8_t, 272> f;
    std::copy(sent_.begin() + at, sent_.begin() + at + 272, f.begin());
    frames.push_back(f);
  }
  return frames;
}

bool FakeWindows::Post(const std::string& title, WindowMessage m) {
  if (!Exists(title)) return false;
  delivered.push_back({title, m, true});
  return true;
}

bool FakeWindows::Send(const std::string& title, WindowMessage m) {
  if (!Exists(title)) return false;
  delivered.push_back({title, m, false});
  return true;
}

bool FakeWindows::Listen(const std::string& title, std::function<void(WindowMessage)> onMessage) {
  listeningTitle = title;
  handler_ = std::move(onMessage);
  return true;
}

void FakeWindows::ToTable(uint32_t message, uint32_t wparam, uint32_t lparam) {
  if (handler_) handler_({message, wparam, lparam});
}

std::vector<uint32_t> FakeWindows::PostedTo(const std::string& title) const {
  std::vector<uint32_t> out;
  for (const Record& r : delivered) {
    // Only posted messages count here; sent ones are skipped.
    if (r.title == title && r.posted) out.push_back(r.m.message);
  }
  return out;
}

}  // namespace vorlan::fake
