// Chat frames: typed lines and canned phrases.
#include "protocol/gbk.h"
#include "protocol/messages.h"

namespace vorlan {
namespace {

// Collects the raw GBK bytes of a typed line from kText up to kTextEnd or the first 0 byte, taking
// each byte of 0x80 or more together with the next one, then converts them to UTF-8 in one call.
std::string DecodeTypedText(const Frame& f) {
  std::string bytes;
  for (std::size_t pos = chat::kText; pos <= chat::kTextEnd && f[pos] != 0;) {
    if (f[pos] >= 0x80) {
      // A lead byte whose partner is the end of the text stands alone and
      // decodes as a replacement character.
      bytes += static_cast<char>(f[pos]);
      if (f[pos + 1] == 0) break;
      bytes += static_cast<char>(f[pos + 1]);
      pos += 2;
    } else {
      bytes += static_cast<char>(f[pos]);
      pos += 1;
    }
  }
  return GbkToUtf8(bytes);
}

}  // namespace

Frame EncodeChat(const ChatMsg& m) {
  Frame f = MakeFrame(MsgType::Chat);
  f[kSeatByte] = m.seatBit;
  f[chat::kAddressed] = m.addressed;
  f[chat::kClicked] = m.clickedBit;
  f[chat::kAddressee] = m.addresseeBit;
  f[chat::kCanned] = m.canned;
  // canned 1 carries the phrase's clip digits instead of text; any other value carries typed text,
  // truncated to the field on a character boundary.
  if (m.canned == 1) {
    for (std::size_t i = 0; i < chat::kClipLen; ++i) f[chat::kClip + i] = m.clip[i];
  } else {
    WriteGbkText(f, chat::kText, chat::kTextEnd - chat::kText, m.text);
  }
  WriteBE32(f, chat::kMarker, m.marker);
  return f;
}

ChatMsg DecodeChat(const Frame& f) {
  ChatMsg m;
  m.seatBit = f[kSeatByte];
  m.addressed = f[chat::kAddressed];
  m.clickedBit = f[chat::kClicked];
  m.addresseeBit = f[chat::kAddressee];
  m.canned = f[chat::kCanned];
  if (m.canned == 1) {
    for (std::size_t i = 0; i < chat::kClipLen; ++i) m.clip[i] = f[chat::kClip + i];
  } else {
    m.text = DecodeTypedText(f);
  }
  m.marker = ReadBE32(f, chat::kMarker);
  return m;
}

// index is split into three decimal digits, so 0 to 999 fit: a female voice, list 2 and index 123
// give {1, 0, 1, 2, 1, 2, 3}.
std::array<uint8_t, chat::kClipLen> ClipDigits(bool male, int list, int index) {
  return {1,
          static_cast<uint8_t>(male ? 1 : 0),
          1,
          static_cast<uint8_t>(list),
          static_cast<uint8_t>(index / 100),
          static_cast<uint8_t>(index / 10 % 10),
          static_cast<uint8_t>(index % 10)};
}

}  // namespace vorlan
