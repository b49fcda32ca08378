// The SOCKS5 handshake (RFC 1928 with the user/password method of RFC 1929)
// as a pure mechanism: it turns the proxy's reply bytes into the next request
// to write, and knows nothing of sockets, timers or the screen. The caller
// writes what it is given, feeds every arrival to OnProxyData, reports a
// closed connection, and asks CheckDeadline on its own clock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlan {

// Where received bytes go: the receive ring, or the proxy buffer while the
// handshake runs.
enum class ReceiveMode : uint8_t { kDirect, kProxyHandshake };

// A step that waits longer than this for its reply has stalled.
inline constexpr int64_t kProxyStepTimeoutMs = 10000;
inline constexpr std::size_t kProxyBufferSize = 1024;
// RFC 1929 and the domain-name request carry lengths in one byte.
inline constexpr std::size_t kMaxProxyFieldBytes = 255;

// The handshake's step numbers: odd = request to send, even = request sent.
namespace proxy_step {
inline constexpr uint8_t kSendGreeting = 1, kGreetingSent = 2, kSendAuth = 3, kAuthSent = 4,
                         kSendConnect = 5, kConnectSent = 6;
}

// The three requests, each refused with its own message.
enum class ProxyStage : uint8_t { kGreeting, kAuth, kConnect };

enum class ProxyError : uint8_t {
  kCredentialsTooLong,  // user or password over 255 bytes; nothing was sent
  kBadHost,             // empty destination, or a name over 255 bytes
  kNoAcceptableMethod,  // greeting answered with method 0xFF
  kMalformedReply,      // wrong version, unknown method or address type, extra bytes
  kAuthRefused,         // RFC 1929 status other than 0
  kConnectRefused,      // connect reply code other than 0 (kept in `code`)
  kClosed,              // the connection ended before the handshake did
  kStalled,             // no complete reply within kProxyStepTimeoutMs
  kOverflow,            // more than 1023 bytes waiting in the proxy buffer
};

struct ProxyFailure {
  ProxyStage stage;
  ProxyError error;
  uint8_t code = 0;  // the connect reply's code for kConnectRefused
};

// The message box text for a refusal; empty for an overflow, which returns
// the user to the lobby without one.
std::string_view ProxyRefusalText(const ProxyFailure& failure);
// One line for a log: stage, cause and reply code. Never carries credentials.
std::string DescribeProxyFailure(const ProxyFailure& failure);

// What the caller does after feeding the handshake.
struct ProxyAction {
  enum class Kind : uint8_t { kWait, kSend, kConnected, kFailed };
  Kind kind = Kind::kWait;
  // kSend: the request to write. kConnected: bytes that followed the connect
  // reply; they are the start of the game stream.
  std::vector<uint8_t> bytes;
  std::optional<ProxyFailure> failure;  // kFailed
};

struct ProxySettings {
  std::string serverHost;  // dotted IPv4 goes as address type 1, anything else as a name
  uint16_t serverPort = 0;
  std::string proxyUser;      // sent as given, one byte per byte
  std::string proxyPassword;  // never logged
};

// True for four decimal numbers 0-255 joined by dots, and nothing else.
std::optional<std::array<uint8_t, 4>> ParseDottedIpv4(std::string_view host);

class ProxyHandshake {
 public:
  explicit ProxyHandshake(ProxySettings settings);

  // The greeting, or a failure when the credentials or the destination
  // cannot be sent at all (then nothing may be written).
  ProxyAction Start(int64_t nowMs);
  // One arrival of bytes from the proxy, in any split. Bytes are stored
  // first; a reply is acted on only when it is complete.
  ProxyAction OnProxyData(const uint8_t* data, std::size_t size, int64_t nowMs);
  // The connection ended: a failure of the step that was running, or
  // nothing once the handshake is over.
  std::optional<ProxyFailure> OnClosed();
  // A failure when the step in progress has waited too long for its reply.
  std::optional<ProxyFailure> CheckDeadline(int64_t nowMs);

  uint8_t proxyStep() const { return proxyStep_; }
  ReceiveMode receiveMode() const { return receiveMode_; }
  bool finished() const { return finished_; }

  // The request for step 1, 3 or 5, as bytes.
  std::vector<uint8_t> BuildProxyRequest(uint8_t step) const;

 private:
  ProxyAction SendProxyRequest(uint8_t step, int64_t nowMs);
  // `stage` for refusals that belong to a later request than the current one.
  ProxyAction Fail(ProxyError error, uint8_t code = 0, std::optional<ProxyStage> stage = {});
  ProxyStage CurrentStage() const;
  std::size_t Buffered() const;
  uint8_t At(std::size_t offset) const;
  // How long the reply of the current step is, once enough of it is here to
  // tell; 0 while it cannot be told yet.
  std::size_t ReplyLength() const;
  ProxyAction OnCompleteReply(std::size_t length, int64_t nowMs);

  ProxySettings settings_;
  uint8_t proxyStep_ = 0;
  ReceiveMode receiveMode_ = ReceiveMode::kProxyHandshake;
  bool finished_ = false;  // connected or failed: further input is ignored
  std::array<uint8_t, kProxyBufferSize> proxyBuffer_{};
  std::size_t writeIndex_ = 0;
  std::size_t readIndex_ = 0;
  int64_t stepStartMs_ = 0;
};

}  // namespace vorlan
