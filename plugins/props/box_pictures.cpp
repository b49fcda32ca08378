/*
 * Draws the closed and opened treasure-box pictures pixel by pixel and encodes them as PNG bytes
 * in memory, with no image library. Each public function hands a paint lambda to Png, which lays
 * out unfiltered RGBA rows, wraps them with Zlib into stored blocks plus an Adler-32 trailer, and
 * frames the header, data and end chunks with Chunk, whose checksum comes from Crc. Be32 writes
 * every length and checksum big-endian, as PNG and zlib require.
 */
#include "box_pictures.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

namespace vorlan::props {
namespace {

struct Rgba {
  uint8_t r, g, b, a;
};

// The CRC-32 lookup table is built once, on the first call. The running value starts all ones, and
// Chunk inverts the result, so callers can feed data in pieces.
uint32_t Crc(const uint8_t* data, std::size_t len, uint32_t crc = 0xFFFFFFFFu) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  for (std::size_t i = 0; i < len; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

void Be32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

void Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& body) {
  // The length counts only the body, while the CRC below covers the four type bytes plus the body.
  // That is why the type and body are joined in `typed` first.
  Be32(png, static_cast<uint32_t>(body.size()));
  std::vector<uint8_t> typed(type, type + 4);
  typed.insert(typed.end(), body.begin(), body.end());
  png.insert(png.end(), typed.begin(), typed.end());
  Be32(png, Crc(typed.data(), typed.size()) ^ 0xFFFFFFFFu);
}

// A zlib stream of stored (uncompressed) blocks: small pictures need no more.
std::vector<uint8_t> Zlib(const std::vector<uint8_t>& raw) {
  // The two zlib header bytes come first. The loop below emits at least one block, so an empty
  // `raw` still yields a final empty block and a valid stream.
  std::vector<uint8_t> z = {0x78, 0x01};
  std::size_t at = 0;
  do {
    // A stored block holds at most 65535 bytes because its length is 16 bits. A 56 x 48 picture
    // has 48 * (1 + 56 * 4) = 10800 raw bytes, so it fits in one final block.
    const std::size_t n = std::min<std::size_t>(raw.size() - at, 65535);
    z.push_back(at + n == raw.size() ? 1 : 0);
    z.push_back(static_cast<uint8_t>(n));
    z.push_back(static_cast<uint8_t>(n >> 8));
    // Each length is written little-endian and then its one's complement, which is how a decoder
    // checks the block length.
    z.push_back(static_cast<uint8_t>(~n));
    z.push_back(static_cast<uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
    at += n;
  } while (at < raw.size());
  // The Adler-32 trailer is computed over the uncompressed bytes, not over the block framing.
  uint32_t a = 1, b = 0;
  for (uint8_t c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  Be32(z, (b << 16) | a);
  return z;
}

template <typename Paint>
std::vector<uint8_t> Png(int w, int h, Paint paint) {
  std::vector<uint8_t> raw;
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < w; ++x) {
      const Rgba c = paint(x, y);
      raw.insert(raw.end(), {c.r, c.g, c.b, c.a});
    }
  }
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  Be32(header, static_cast<uint32_t>(w));
  Be32(header, static_cast<uint32_t>(h));
  // After the depth and colour-type bytes come the compression, filter and interlace methods, all
  // zero. The zero filter byte on each row matches this.
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", Zlib(raw));
  Chunk(png, "IEND", {});
  return png;
}

constexpr Rgba kClear{0, 0, 0, 0};
constexpr Rgba kWood{139, 69, 19, 255};
constexpr Rgba kLid{160, 82, 45, 255};
constexpr Rgba kGold{255, 200, 40, 255};
constexpr Rgba kDark{60, 30, 10, 255};

}  // namespace

std::vector<uint8_t> ClosedBoxPng(int w, int h) {
  return Png(w, h, [w, h](int x, int y) {
    // The one-pixel outline is tested first, so it wins over the lid edge, the band and the lock.
    if (x == 0 || y == 0 || x == w - 1 || y == h - 1) return kDark;
    if (y == h / 3) return kDark;                                         // the lid's edge
    // With w = 56, w / 14 + 1 = 5, so the band is 11 columns wide, centred on x = 28.
    if (std::abs(x - w / 2) <= w / 14 + 1) return kGold;                  // the band
    // With w = 56 and h = 48, the lock spans x 21..35 and y 10..22 around the lid edge at y = 16.
    if (std::abs(x - w / 2) <= w / 8 && std::abs(y - h / 3) <= h / 8) return kGold;  // the lock
    return y < h / 3 ? kLid : kWood;
  });
}

std::vector<uint8_t> OpenedBoxPng(int w, int h) {
  // A heap of gold in an open box.
  return Png(w, h, [w, h](int x, int y) {
    const int cx = x - w / 2, cy = y - h / 2;
    if (y > h / 2) return (x == 0 || x == w - 1 || y == h - 1) ? kDark : kWood;
    // This is the ellipse with semi-axes w/2 and h/4, centred at the middle of the picture. Only
    // its upper half is drawn, because the rows below the middle are the box. With w = h = 40, the
    // gold mound fills rows 10..20.
    if (cx * cx * h * h + 4 * cy * cy * w * w <= w * w * h * h / 4) return kGold;
    return kClear;
  });
}

}  // namespace vorlan::props
