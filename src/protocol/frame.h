// The 272-byte frame that is the only unit on the wire, the list of message
// types, and the readers and writers of its fixed-width fields. Client,
// server and tests all build and read frames through this header.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorlan {

inline constexpr std::size_t kFrameSize = 272;
using Frame = std::array<uint8_t, kFrameSize>;
static_assert(sizeof(Frame) == 272);

// Every message type, once. Append only; the compiler rejects a duplicate name.
#define VORLAN_MESSAGE_TYPES(X)  \
  X(Deal, 1)                     \
  X(PlayReport, 6)               \
  X(Play, 7)                     \
  X(HandResult, 9)               \
  X(TableNotice, 16)             \
  X(Login, 18)                   \
  X(Chat, 19)                    \
  X(UserInfo, 20)                \
  X(UserLeft, 21)                \
  X(SessionEnded, 22)            \
  X(ReadyReport, 23)             \
  X(KeepAlive, 24)               \
  X(ReconnectRequest, 28)        \
  X(ReconnectReply, 29)          \
  X(PropMessage, 44)             \
  X(PropRequest, 45)             \
  X(PropScore, 46)               \
  X(OwnGoldChange, 91)           \
  X(OtherGoldChange, 92)

enum class MsgType : uint8_t {
#define VORLAN_ENUM_ENTRY(name, value) name = value,
  VORLAN_MESSAGE_TYPES(VORLAN_ENUM_ENTRY)
#undef VORLAN_ENUM_ENTRY
};

// Offsets that mean the same in every frame.
inline constexpr std::size_t kTypeByte = 3;
inline constexpr std::size_t kSeatByte = 6;
inline constexpr std::size_t kSubCodeByte = 15;
inline constexpr std::size_t kTokenOffset = 260;

inline MsgType TypeOf(const Frame& f) { return static_cast<MsgType>(f[kTypeByte]); }
inline bool IsType(const Frame& f, MsgType t) { return f[kTypeByte] == static_cast<uint8_t>(t); }

// A frame with only its type set: the start of every frame we build.
inline Frame MakeFrame(MsgType type) {
  Frame f{};
  f[kTypeByte] = static_cast<uint8_t>(type);
  return f;
}

// Fixed-width numbers. Offsets past the frame read as 0 and write nothing:
// a field never runs outside its 272 bytes. Inline, so that a codec's
// constant offsets fold the bounds checks away on every frame handled.
namespace frame_bytes {
inline uint8_t At(const Frame& f, std::size_t i) { return i < kFrameSize ? f[i] : 0; }
inline void Put(Frame& f, std::size_t i, uint8_t v) {
  if (i < kFrameSize) f[i] = v;
}
}  // namespace frame_bytes

inline uint32_t ReadBE32(const Frame& f, std::size_t at) {
  using frame_bytes::At;
  return (uint32_t{At(f, at)} << 24) | (uint32_t{At(f, at + 1)} << 16) | (uint32_t{At(f, at + 2)} << 8) |
         At(f, at + 3);
}
inline uint16_t ReadBE16(const Frame& f, std::size_t at) {
  using frame_bytes::At;
  return static_cast<uint16_t>((At(f, at) << 8) | At(f, at + 1));
}
inline uint32_t ReadLE32(const Frame& f, std::size_t at) {
  using frame_bytes::At;
  return (uint32_t{At(f, at + 3)} << 24) | (uint32_t{At(f, at + 2)} << 16) | (uint32_t{At(f, at + 1)} << 8) |
         At(f, at);
}
inline uint64_t ReadLE64(const Frame& f, std::size_t at) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | frame_bytes::At(f, at + i);
  return v;
}
// A 64-bit amount accumulated into a double byte by byte, most significant
// byte first (amounts can exceed what a double holds exactly; that is how the
// peer's figures are kept, rounding at every step).
double AmountAsDouble(uint64_t amount);
double ReadLE64AsDouble(const Frame& f, std::size_t at);
inline void WriteBE32(Frame& f, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) frame_bytes::Put(f, at + i, static_cast<uint8_t>(v >> (24 - 8 * i)));
}
inline void WriteBE16(Frame& f, std::size_t at, uint16_t v) {
  frame_bytes::Put(f, at, static_cast<uint8_t>(v >> 8));
  frame_bytes::Put(f, at + 1, static_cast<uint8_t>(v));
}
inline void WriteLE32(Frame& f, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) frame_bytes::Put(f, at + i, static_cast<uint8_t>(v >> (8 * i)));
}
inline void WriteLE64(Frame& f, std::size_t at, uint64_t v) {
  for (int i = 0; i < 8; ++i) frame_bytes::Put(f, at + i, static_cast<uint8_t>(v >> (8 * i)));
}

// Texts read one byte per character (account names, picture names), up to
// the first 0 byte or `len` bytes. Bytes above 0x7F are kept as Latin-1
// characters, encoded UTF-8 in the result.
std::string ReadByteText(const Frame& f, std::size_t at, std::size_t len);
// Writes `text` one byte per character; false when a character does not fit
// one byte. Bytes beyond the frame are not written.
bool WriteByteText(Frame& f, std::size_t at, std::string_view utf8);

// GBK texts (double-byte aware), up to the first 0 byte or the field's end.
// A lead byte that is the field's last byte is taken alone.
std::string ReadGbkText(const Frame& f, std::size_t at, std::size_t len);
// Writes the GBK form of `utf8` into the field, truncated on a character
// boundary; returns the number of bytes written.
std::size_t WriteGbkText(Frame& f, std::size_t at, std::size_t len, std::string_view utf8);

}  // namespace vorlan
