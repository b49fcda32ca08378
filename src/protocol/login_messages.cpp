// Login, login reply and reconnect reply.
#include <algorithm>

#include "protocol/gbk.h"
#include "protocol/messages.h"

namespace vorlan {
namespace {

// Writes each character as its one-byte code; false for a double-byte one.
bool WriteOneBytePerChar(Frame& f, std::size_t at, const std::string& text) {
  // Each character is converted on its own, so a character GBK lacks (empty code) and one with a
  // two-byte code both fail. Bytes written before the failure stay in the frame, but EncodeLogin
  // then discards it.
  for (std::string_view ch : SplitChars(text)) {
    std::string code = CharToGbk(ch);
    // The `at` check stops writing at the frame's end, since the name and key lengths are not
    // checked here.
    if (code.size() != 1 || at >= kFrameSize) return false;
    f[at++] = static_cast<uint8_t>(code[0]);
  }
  return true;
}

}  // namespace

std::optional<Frame> EncodeLogin(const LoginMsg& m) {
  Frame f = MakeFrame(MsgType::Login);
  // The mark is written while the type is still Login, so a reconnect request made from this frame
  // carries it too.
  f[login::kLoginMark] = 1;
  if (!WriteOneBytePerChar(f, login::kName, m.account) || !WriteOneBytePerChar(f, login::kKey, m.key)) {
    return std::nullopt;
  }
  // This must come after the name and key are written: MakeReconnectFrame only swaps the type byte
  // and adds the token and hand number.
  if (m.reconnect) MakeReconnectFrame(f, m.token, m.handNumber);
  return f;
}

void MakeReconnectFrame(Frame& login, uint16_t token, uint32_t handNumber) {
  login[kTypeByte] = static_cast<uint8_t>(MsgType::ReconnectRequest);
  WriteBE16(login, kTokenOffset, token);
  WriteLE32(login, login::kHandNumber, handNumber);
}

std::optional<LoginMsg> DecodeLogin(const Frame& f) {
  LoginMsg m;
  // Both request types decode into one struct. The token and hand number are read from a plain
  // login too; they hold whatever those bytes carry.
  if (IsType(f, MsgType::ReconnectRequest)) {
    m.reconnect = true;
  } else if (!IsType(f, MsgType::Login)) {
    return std::nullopt;
  }
  m.account = ReadByteText(f, login::kName, login::kNameLen);
  m.key = ReadByteText(f, login::kKey, login::kKeyLen);
  m.token = ReadBE16(f, kTokenOffset);
  m.handNumber = ReadLE32(f, login::kHandNumber);
  return m;
}

Frame EncodeLoginReply(const LoginReplyMsg& m) {
  Frame f = MakeFrame(MsgType::Login);
  // The wire carries one more than the count, capped at 255: 3 goes out as 4, and 300 as 255,
  // which decodes to 254.
  f[login::kTimeouts] = static_cast<uint8_t>(std::min(m.allowedTimeouts + 1, 255));
  f[login::kTurnSeconds] = m.turnSeconds;
  f[login::kResult] = static_cast<uint8_t>(m.result);
  // A URL of 100 bytes or more is left out entirely rather than cut.
  if (m.adUrl.size() < login::kAdUrlLen) WriteByteText(f, login::kAdUrl, m.adUrl);
  return f;
}

LoginReplyMsg DecodeLoginReply(const Frame& f) {
  LoginReplyMsg m;
  m.result = static_cast<LoginResult>(f[login::kResult]);
  // A zero byte decodes as -1.
  m.allowedTimeouts = f[login::kTimeouts] - 1;
  m.turnSeconds = f[login::kTurnSeconds];
  m.adUrl = ReadByteText(f, login::kAdUrl, login::kAdUrlLen);
  return m;
}

Frame EncodeReconnectReply(const ReconnectReplyMsg& m) {
  Frame f = MakeFrame(MsgType::ReconnectReply);
  f[kSubCodeByte] = m.accepted ? 1 : 0;
  return f;
}

// Any sub-code other than 1 reads as refused.
ReconnectReplyMsg DecodeReconnectReply(const Frame& f) { return {f[kSubCodeByte] == 1}; }

}  // namespace vorlan
