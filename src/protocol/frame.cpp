/*
 * Out-of-line frame field helpers: 64-bit amounts widened to double, one-byte-per-character texts
 * mapped to and from Latin-1, and GBK texts read and written within a field's bounds.
 */
#include "protocol/frame.h"

#include "protocol/gbk.h"

namespace vorlan {
using frame_bytes::Put;

double AmountAsDouble(uint64_t amount) {
  double v = 0;
  // Each step multiplies by 256 and adds the next byte, most significant first, so above 2^53
  // rounding can happen at every step.
  for (int i = 7; i >= 0; --i) v = v * 256 + static_cast<double>((amount >> (8 * i)) & 0xFF);
  return v;
}
double ReadLE64AsDouble(const Frame& f, std::size_t at) { return AmountAsDouble(ReadLE64(f, at)); }

std::string ReadByteText(const Frame& f, std::size_t at, std::size_t len) {
  std::string out;
  for (std::size_t i = at; i < at + len && i < kFrameSize && f[i] != 0; ++i) {
    uint8_t b = f[i];
    if (b < 0x80) {
      out += static_cast<char>(b);
    } else {  // Latin-1 byte as UTF-8
      // For example 0xE9 becomes the two bytes C3 A9.
      out += static_cast<char>(0xC0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return out;
}

bool WriteByteText(Frame& f, std::size_t at, std::string_view utf8) {
  std::size_t pos = at;
  for (std::string_view ch : SplitChars(utf8)) {
    uint8_t b;
    auto c0 = static_cast<unsigned char>(ch[0]);
    // Only ASCII and two-byte sequences led by C2 or C3, U+0080 to U+00FF, fit one byte: C3 A9
    // writes 0xE9. On false, the bytes already written stay.
    if (ch.size() == 1 && c0 < 0x80) {
      b = c0;
    } else if (ch.size() == 2 && (c0 == 0xC2 || c0 == 0xC3)) {
      b = static_cast<uint8_t>(((c0 & 0x03) << 6) | (static_cast<unsigned char>(ch[1]) & 0x3F));
    } else {
      return false;
    }
    Put(f, pos++, b);
  }
  return true;
}

std::string ReadGbkText(const Frame& f, std::size_t at, std::size_t len) {
  std::size_t end = at;
  while (end < at + len && end < kFrameSize && f[end] != 0) {
    // A lead byte takes its partner only when the partner lies inside both the field and the
    // frame.
    end += (f[end] >= 0x80 && end + 1 < at + len && end + 1 < kFrameSize) ? 2 : 1;
  }
  if (end > at + len) end = at + len;
  if (end > kFrameSize) end = kFrameSize;
  if (at >= end) return {};
  return GbkToUtf8(f.data() + at, end - at);
}

std::size_t WriteGbkText(Frame& f, std::size_t at, std::size_t len, std::string_view utf8) {
  std::size_t pos = at;
  const std::size_t limit = std::min(at + len, kFrameSize);
  for (std::string_view ch : SplitChars(utf8)) {
    std::string g = CharToGbk(ch);
    // A character with no GBK form is written as "?", and one that would not fit whole ends the
    // write.
    if (g.empty()) g = "?";
    if (pos + g.size() > limit) break;
    for (char c : g) f[pos++] = static_cast<uint8_t>(c);
  }
  return pos - at;
}

}  // namespace vorlan
