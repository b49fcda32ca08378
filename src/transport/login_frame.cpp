#include "transport/login_frame.h"

#include "protocol/gbk.h"
#include "protocol/messages.h"

namespace vorlan {
namespace {

// Writes each character as its one-byte code; false for a double-byte one.
bool WriteOneBytePerChar(Frame& f, std::size_t at, const std::string& text) {
  for (std::string_view ch : SplitChars(text)) {
    std::string code = CharToGbk(ch);
    if (code.size() != 1 || at >= kFrameSize) return false;
    f[at++] = static_cast<uint8_t>(code[0]);
  }
  return true;
}

}  // namespace

std::optional<Frame> BuildLoginFrame(const std::string& account, const std::string& key) {
  Frame f = MakeFrame(MsgType::Login);
  f[login::kLoginMark] = 1;
  if (!WriteOneBytePerChar(f, login::kName, account) || !WriteOneBytePerChar(f, login::kKey, key)) {
    return std::nullopt;
  }
  return f;
}

void MakeReconnectRequest(Frame& f, uint16_t sessionToken, uint32_t handNumber) {
  f[kTypeByte] = static_cast<uint8_t>(MsgType::ReconnectRequest);
  WriteBE16(f, kTokenOffset, sessionToken);
  WriteLE32(f, login::kHandNumber, handNumber);
}

}  // namespace vorlan
