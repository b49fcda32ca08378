// Drives the SOCKS5 handshake with arbitrary proxy replies at every step,
// in any split, with closes, stalls and restarts between them, and traps
// when the handshake breaks one of its promises.
//
// Input: one byte of settings, then operations. Each operation byte's low
// two bits pick: 0 raw bytes from the input (a piece-size byte, then
// 1 + op/4 bytes), 1 a plausible reply for the running step (so that random
// inputs get past the greeting), 2 time passes, 3 the connection closes and
// the handshake starts again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "transport/socks5.h"

namespace {

using namespace vorlan;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

struct Input {
  const uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  bool done() const { return at >= size; }
  uint8_t Byte() { return at < size ? data[at++] : 0; }
};

std::vector<uint8_t> PlausibleReply(uint8_t step, Input& in) {
  const uint8_t pick = in.Byte();
  switch (step) {
    case proxy_step::kGreetingSent:
      return {5, static_cast<uint8_t>(pick & 1 ? 2 : 0)};
    case proxy_step::kAuthSent:
      return {1, static_cast<uint8_t>(pick & 1 ? 0 : pick)};
    case proxy_step::kConnectSent: {
      std::vector<uint8_t> r = {5, static_cast<uint8_t>(pick & 1 ? 0 : pick >> 1), 0};
      const uint8_t type = (pick >> 1) % 5;  // 0 and 2 are not address types
      r.push_back(type);
      const std::size_t body = type == 1 ? 4 : type == 4 ? 16 : type == 3 ? 1 + (pick >> 4) : 0;
      if (type == 3) r.push_back(static_cast<uint8_t>(pick >> 4));
      r.resize(r.size() + (type == 3 ? body - 1 : body) + 2, 0x41);
      const std::size_t game = in.Byte() % 8;  // the game stream may follow at once
      r.resize(r.size() + game, 0x7E);
      return r;
    }
    default:
      return {static_cast<uint8_t>(pick)};
  }
}

void Deliver(ProxyHandshake& h, const std::vector<uint8_t>& bytes, std::size_t piece, int64_t now) {
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    const bool before = h.finished();
    const std::size_t n = std::min(piece, bytes.size() - at);
    const uint8_t stepBefore = h.proxyStep();
    ProxyAction a = h.OnProxyData(bytes.data() + at, n, now);
    if (before) Check(a.kind == ProxyAction::Kind::kWait);
    switch (a.kind) {
      case ProxyAction::Kind::kWait:
        Check(h.proxyStep() == stepBefore);
        break;
      case ProxyAction::Kind::kSend:
        Check(h.proxyStep() == proxy_step::kAuthSent || h.proxyStep() == proxy_step::kConnectSent);
        Check(!a.bytes.empty() && (a.bytes[0] == 1 || a.bytes[0] == 5));
        break;
      case ProxyAction::Kind::kConnected:
        // Only bytes of this arrival can follow the reply; at least the
        // ten bytes of the shortest reply were not handed back.
        Check(h.finished() && h.receiveMode() == ReceiveMode::kDirect);
        Check(stepBefore == proxy_step::kConnectSent && a.bytes.size() + 10 <= kProxyBufferSize);
        break;
      case ProxyAction::Kind::kFailed:
        Check(h.finished() && a.failure.has_value());
        Check(a.failure->error == ProxyError::kOverflow || !ProxyRefusalText(*a.failure).empty());
        Check(!DescribeProxyFailure(*a.failure).empty());
        break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  const uint8_t settings = in.Byte();
  ProxySettings s;
  s.serverHost = settings & 1 ? "tables.vorlan.test" : "10.0.0.1";
  s.serverPort = 4000;
  s.proxyUser = settings & 2 ? std::string(255, 'u') : "user";
  s.proxyPassword = settings & 4 ? std::string() : "secret";
  ProxyHandshake h(s);
  int64_t now = 0;
  ProxyAction first = h.Start(now);
  Check(first.kind == ProxyAction::Kind::kSend && first.bytes.size() == 4);
  while (!in.done()) {
    const uint8_t op = in.Byte();
    switch (op & 3) {
      case 0: {
        const std::size_t piece = 1 + in.Byte() % 64;
        const std::size_t n = std::min<std::size_t>(1 + (op >> 2), in.size - in.at);
        Deliver(h, std::vector<uint8_t>(in.data + in.at, in.data + in.at + n), piece, now);
        in.at += n;
        break;
      }
      case 1:
        Deliver(h, PlausibleReply(h.proxyStep(), in), 1 + (op >> 2) % 8, now);
        break;
      case 2: {
        now += (op >> 2) * 500;
        const bool was = h.finished();
        auto f = h.CheckDeadline(now);
        Check(!f || (!was && f->error == ProxyError::kStalled));
        break;
      }
      case 3: {
        const bool was = h.finished();
        auto f = h.OnClosed();
        Check(was ? !f : f && f->error == ProxyError::kClosed);
        ProxyAction again = h.Start(now);
        Check(again.kind == ProxyAction::Kind::kSend && h.proxyStep() == proxy_step::kGreetingSent);
        break;
      }
    }
  }
  return 0;
}
