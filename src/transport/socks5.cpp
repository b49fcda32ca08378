/*
 * Runs a SOCKS5 client handshake as a state machine over proxyStep_. Start checks the settings and
 * emits the greeting. Each complete reply fed through OnProxyData then yields one of three things:
 * the next request, the connected state with any bytes that followed, or a failure. Arriving bytes
 * go into a circular buffer indexed by writeIndex_ and readIndex_, which each new request empties,
 * and ReplyLength tells from the bytes present when a reply is whole. Failures carry the stage
 * they belong to, and once finished_ is set, OnProxyData, OnClosed and CheckDeadline do nothing.
 * The file also turns failures into a message box text and a log line.
 */
#include "transport/socks5.h"

#include <utility>

namespace vorlan {
namespace {

constexpr uint8_t kSocksVersion = 5;
constexpr uint8_t kAuthVersion = 1;
constexpr uint8_t kMethodNone = 0;
constexpr uint8_t kMethodUserPassword = 2;
constexpr uint8_t kNoAcceptableMethod = 0xFF;
constexpr uint8_t kCommandConnect = 1;
constexpr uint8_t kAddressIpv4 = 1;
constexpr uint8_t kAddressName = 3;
constexpr uint8_t kAddressIpv6 = 4;

const char* StageName(ProxyStage s) {
  switch (s) {
    case ProxyStage::kGreeting:
      return "greeting";
    case ProxyStage::kAuth:
      return "authentication";
    case ProxyStage::kConnect:
      return "connect";
  }
  return "?";
}

const char* ErrorName(ProxyError e) {
  switch (e) {
    case ProxyError::kCredentialsTooLong:
      return "user name or password longer than 255 bytes";
    case ProxyError::kBadHost:
      return "game server host cannot be sent";
    case ProxyError::kNoAcceptableMethod:
      return "no acceptable method";
    case ProxyError::kMalformedReply:
      return "malformed reply";
    case ProxyError::kAuthRefused:
      return "user name or password refused";
    case ProxyError::kConnectRefused:
      return "connect refused";
    case ProxyError::kClosed:
      return "connection closed";
    case ProxyError::kStalled:
      return "no reply in time";
    case ProxyError::kOverflow:
      return "proxy buffer overflow";
  }
  return "?";
}

}  // namespace

// An overflow gives an empty view. Every other failure picks its text by stage alone, so a
// refusal, a stall and a close during the same request share one message.
std::string_view ProxyRefusalText(const ProxyFailure& failure) {
  if (failure.error == ProxyError::kOverflow) return {};
  switch (failure.stage) {
    case ProxyStage::kGreeting:
      return "请求代理失败！";
    case ProxyStage::kAuth:
      return "代理服务器用户验证失败！";
    case ProxyStage::kConnect:
      return "通过代理连接主站失败！";
  }
  return {};
}

// Only a connect refusal appends the reply code; code 5, for example, gives "proxy connect:
// connect refused (code 5)".
std::string DescribeProxyFailure(const ProxyFailure& failure) {
  std::string line =
      std::string("proxy ") + StageName(failure.stage) + ": " + ErrorName(failure.error);
  if (failure.error == ProxyError::kConnectRefused)
    line += " (code " + std::to_string(failure.code) + ")";
  return line;
}

std::optional<std::array<uint8_t, 4>> ParseDottedIpv4(std::string_view host) {
  std::array<uint8_t, 4> out{};
  std::size_t at = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (at >= host.size() || host[at] != '.') return std::nullopt;
      ++at;
    }
    int value = 0, digits = 0;
    while (at < host.size() && host[at] >= '0' && host[at] <= '9' && digits < 4) {
      value = value * 10 + (host[at] - '0');
      ++at;
      ++digits;
    }
    if (digits == 0 || digits > 3 || value > 255) return std::nullopt;
    out[part] = static_cast<uint8_t>(value);
  }
  if (at != host.size()) return std::nullopt;
  return out;
}

ProxyHandshake::ProxyHandshake(ProxySettings settings) : settings_(std::move(settings)) {}

// Step, receive mode, buffer indices and finished_ are all reset, so the same instance can be
// started again.
ProxyAction ProxyHandshake::Start(int64_t nowMs) {
  proxyStep_ = proxy_step::kSendGreeting;
  receiveMode_ = ReceiveMode::kProxyHandshake;
  finished_ = false;
  writeIndex_ = readIndex_ = 0;
  stepStartMs_ = nowMs;
  // Everything that cannot go on the wire is refused before the first byte,
  // so the proxy never sees half of a request.
  if (settings_.proxyUser.size() > kMaxProxyFieldBytes ||
      settings_.proxyPassword.size() > kMaxProxyFieldBytes) {
    // Credentials are checked even though the proxy may later choose no authentication, so
    // over-long ones fail as an auth-stage error before the greeting is sent.
    return Fail(ProxyError::kCredentialsTooLong, 0, ProxyStage::kAuth);
  }
  // A host that parses as dotted IPv4 always goes as four bytes; any other host must fit the
  // one-byte name length, 1 to 255 bytes.
  if (!ParseDottedIpv4(settings_.serverHost) &&
      (settings_.serverHost.empty() || settings_.serverHost.size() > kMaxProxyFieldBytes)) {
    return Fail(ProxyError::kBadHost, 0, ProxyStage::kConnect);
  }
  return SendProxyRequest(proxy_step::kSendGreeting, nowMs);
}

std::vector<uint8_t> ProxyHandshake::BuildProxyRequest(uint8_t step) const {
  std::vector<uint8_t> out;
  switch (step) {
    case proxy_step::kSendGreeting:
      // The greeting offers two methods: none and user/password.
      out = {kSocksVersion, 2, kMethodNone, kMethodUserPassword};
      break;
    case proxy_step::kSendAuth:
      out.push_back(kAuthVersion);
      // These casts carry the true lengths only because Start has refused fields over 255 bytes.
      out.push_back(static_cast<uint8_t>(settings_.proxyUser.size()));
      out.insert(out.end(), settings_.proxyUser.begin(), settings_.proxyUser.end());
      out.push_back(static_cast<uint8_t>(settings_.proxyPassword.size()));
      out.insert(out.end(), settings_.proxyPassword.begin(), settings_.proxyPassword.end());
      break;
    case proxy_step::kSendConnect:
      // The request starts with the version, the CONNECT command and a reserved zero; the address
      // and the port follow.
      out = {kSocksVersion, kCommandConnect, 0};
      if (auto ip = ParseDottedIpv4(settings_.serverHost)) {
        out.push_back(kAddressIpv4);
        out.insert(out.end(), ip->begin(), ip->end());
      } else {
        out.push_back(kAddressName);
        out.push_back(static_cast<uint8_t>(settings_.serverHost.size()));
        out.insert(out.end(), settings_.serverHost.begin(), settings_.serverHost.end());
      }
      // The port goes high byte first, so 8080 gives 0x1F 0x90.
      out.push_back(static_cast<uint8_t>(settings_.serverPort >> 8));
      out.push_back(static_cast<uint8_t>(settings_.serverPort & 0xFF));
      break;
    // Any step other than 1, 3 or 5 gives an empty request.
    default:
      break;
  }
  return out;
}

ProxyAction ProxyHandshake::SendProxyRequest(uint8_t step, int64_t nowMs) {
  ProxyAction action;
  action.kind = ProxyAction::Kind::kSend;
  action.bytes = BuildProxyRequest(step);
  // Each reply starts at offset 0 of the proxy buffer.
  writeIndex_ = readIndex_ = 0;
  // The step moves to its even "sent" number, so kSendAuth (3) becomes kAuthSent (4). ReplyLength
  // and OnCompleteReply switch on that number.
  proxyStep_ = static_cast<uint8_t>(step + 1);
  stepStartMs_ = nowMs;
  return action;
}

ProxyAction ProxyHandshake::Fail(ProxyError error, uint8_t code, std::optional<ProxyStage> stage) {
  finished_ = true;
  ProxyAction action;
  action.kind = ProxyAction::Kind::kFailed;
  // Without an explicit stage, the failure belongs to the stage of the current step.
  action.failure = ProxyFailure{stage.value_or(CurrentStage()), error, code};
  return action;
}

ProxyStage ProxyHandshake::CurrentStage() const {
  // Steps 5 and 6 count as connect, 3 and 4 as auth, and 0 to 2 as greeting.
  if (proxyStep_ >= proxy_step::kSendConnect) return ProxyStage::kConnect;
  if (proxyStep_ >= proxy_step::kSendAuth) return ProxyStage::kAuth;
  return ProxyStage::kGreeting;
}

std::size_t ProxyHandshake::Buffered() const {
  // Adding the buffer size before the modulo keeps the unsigned difference from going negative
  // once the write index has wrapped past the read index.
  return (writeIndex_ + kProxyBufferSize - readIndex_) % kProxyBufferSize;
}

uint8_t ProxyHandshake::At(std::size_t offset) const {
  return proxyBuffer_[(readIndex_ + offset) % kProxyBufferSize];
}

// A connect reply's length comes from its address type. For a 7-byte name, for example, it is 4
// header bytes + 1 length byte + 7 + 2 port bytes = 14.
std::size_t ProxyHandshake::ReplyLength() const {
  const std::size_t have = Buffered();
  switch (proxyStep_) {
    case proxy_step::kGreetingSent:
    case proxy_step::kAuthSent:
      return 2;
    case proxy_step::kConnectSent:
      // A refusal or a wrong version is known from the first two bytes; the
      // rest of such a reply does not matter.
      if (have >= 2 && (At(0) != kSocksVersion || At(1) != 0)) return 2;
      if (have < 4) return 0;
      switch (At(3)) {
        case kAddressIpv4:
          return 4 + 4 + 2;
        case kAddressIpv6:
          return 4 + 16 + 2;
        case kAddressName:
          return have < 5 ? 0 : 4 + 1 + At(4) + 2;
        default:
          return 4;  // unknown address type: judged as it stands
      }
    default:
      return 0;
  }
}

ProxyAction ProxyHandshake::OnProxyData(const uint8_t* data, std::size_t size, int64_t nowMs) {
  // Bytes that arrive before Start (step 0) or after the handshake has ended are dropped.
  if (finished_ || proxyStep_ == 0) return {};
  for (std::size_t i = 0; i < size; ++i) {
    proxyBuffer_[writeIndex_] = data[i];
    writeIndex_ = (writeIndex_ + 1) % kProxyBufferSize;
    // The write index meeting the read index means 1024 bytes are stored, one more than an
    // empty-when-equal buffer can tell apart from empty.
    if (writeIndex_ == readIndex_) return Fail(ProxyError::kOverflow);
  }
  const std::size_t length = ReplyLength();
  // The length is judged only after the whole arrival is stored, so a reply split across arrivals
  // waits for its last byte.
  if (length == 0 || Buffered() < length) return {};
  return OnCompleteReply(length, nowMs);
}

ProxyAction ProxyHandshake::OnCompleteReply(std::size_t length, int64_t nowMs) {
  const uint8_t b0 = At(0), b1 = At(1);
  // Bytes past the reply make a greeting or auth reply malformed; after a connect reply they are
  // game bytes.
  const bool extra = Buffered() > length;
  switch (proxyStep_) {
    case proxy_step::kGreetingSent:
      if (b0 == kSocksVersion && b1 == kNoAcceptableMethod)
        return Fail(ProxyError::kNoAcceptableMethod);
      // The proxy speaks only when asked: anything after its reply is garbage.
      if (b0 != kSocksVersion || (b1 != kMethodNone && b1 != kMethodUserPassword) || extra) {
        return Fail(ProxyError::kMalformedReply);
      }
      // Method 2 leads to the auth request; method 0 skips straight to connect.
      return SendProxyRequest(
          b1 == kMethodUserPassword ? proxy_step::kSendAuth : proxy_step::kSendConnect, nowMs);
    case proxy_step::kAuthSent:
      if (b0 != kAuthVersion || extra) return Fail(ProxyError::kMalformedReply);
      if (b1 != 0) return Fail(ProxyError::kAuthRefused);
      return SendProxyRequest(proxy_step::kSendConnect, nowMs);
    case proxy_step::kConnectSent: {
      if (b0 != kSocksVersion) return Fail(ProxyError::kMalformedReply);
      // The refusal code is kept so DescribeProxyFailure can print it.
      if (b1 != 0) return Fail(ProxyError::kConnectRefused, b1);
      const uint8_t type = At(3);
      if (type != kAddressIpv4 && type != kAddressName && type != kAddressIpv6) {
        return Fail(ProxyError::kMalformedReply);
      }
      // The reply is consumed first; everything left in the buffer then goes out as the first
      // bytes of the game stream.
      readIndex_ = (readIndex_ + length) % kProxyBufferSize;
      ProxyAction action;
      action.kind = ProxyAction::Kind::kConnected;
      while (readIndex_ != writeIndex_) {
        action.bytes.push_back(proxyBuffer_[readIndex_]);
        readIndex_ = (readIndex_ + 1) % kProxyBufferSize;
      }
      finished_ = true;
      // From here on, received bytes go straight to the receive ring, no longer to the proxy
      // buffer.
      receiveMode_ = ReceiveMode::kDirect;
      return action;
    }
    default:
      return {};
  }
}

// The failure is reported in the stage of the step that was running when the line closed.
std::optional<ProxyFailure> ProxyHandshake::OnClosed() {
  if (finished_ || proxyStep_ == 0) return std::nullopt;
  return Fail(ProxyError::kClosed).failure;
}

std::optional<ProxyFailure> ProxyHandshake::CheckDeadline(int64_t nowMs) {
  if (finished_ || proxyStep_ == 0) return std::nullopt;
  // The clock restarts with each request sent, so the limit applies to each step separately, not
  // to the handshake as a whole.
  if (nowMs - stepStartMs_ < kProxyStepTimeoutMs) return std::nullopt;
  return Fail(ProxyError::kStalled).failure;
}

}  // namespace vorlan
