/*
 * Finds where a WAV file's PCM samples lie by walking the RIFF chunks in the file's first bytes.
 * U16 and U32 read little-endian values. ReadFormat checks the format chunk and fills the layout.
 * ReadWavLayout walks the chunks, requires the format chunk before the data chunk, and cuts the
 * sample size to what the file holds. Each refusal carries its reason as text.
 */
#include "platform/wav_reader.h"

#include <algorithm>

namespace vorlan {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

uint16_t U16(std::span<const uint8_t> b, size_t at) {
  // Little-endian: the byte at `at` is the low one.
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
uint32_t U32(std::span<const uint8_t> b, size_t at) {
  return U16(b, at) | static_cast<uint32_t>(U16(b, at + 2)) << 16;
}
bool TagIs(std::span<const uint8_t> b, size_t at, const char* tag) {
  // The caller must make sure four bytes lie at `at`; no bounds are checked here.
  return std::equal(b.begin() + at, b.begin() + at + 4, tag);
}

WavReading Refused(std::string why) { return {false, {}, std::move(why)}; }

// Reads the "fmt " chunk's body of `size` bytes at `at` into `layout`.
std::string ReadFormat(std::span<const uint8_t> head, size_t at, uint32_t size, WavLayout* layout) {
  if (size < 16) return "its format chunk is " + std::to_string(size) + " bytes, less than 16";
  uint16_t tag = U16(head, at);
  // The extensible form names its real format in the first two bytes of a
  // sub-format GUID after the 24 bytes it adds.
  if (tag == kFormatExtensible && size >= 40) tag = U16(head, at + 24);
  if (tag != kFormatPcm) return "not PCM (format " + std::to_string(tag) + ")";
  layout->channels = U16(head, at + 2);
  const uint32_t rate = U32(head, at + 4);
  const uint16_t blockAlign = U16(head, at + 12);
  layout->bitsPerSample = U16(head, at + 14);
  if (layout->channels != 1 && layout->channels != 2) {
    return std::to_string(layout->channels) + " channels, not mono or stereo";
  }
  if (layout->bitsPerSample != 8 && layout->bitsPerSample != 16) {
    return std::to_string(layout->bitsPerSample) + "-bit samples, not 8 or 16";
  }
  if (rate == 0 || rate > kWavHighestRate) return "a rate of " + std::to_string(rate) + " Hz";
  layout->rate = static_cast<int>(rate);
  // The block alignment must equal one frame, so stereo 16-bit must declare 4 and mono 8-bit must
  // declare 1.
  if (blockAlign != layout->FrameBytes()) {
    return "frames of " + std::to_string(blockAlign) + " bytes where " +
           std::to_string(layout->FrameBytes()) + " were expected";
  }
  return {};
}

}  // namespace

WavReading ReadWavLayout(std::span<const uint8_t> head, uint64_t fileSize) {
  // A head buffer longer than the file is cut to the file's size, so bytes past the end are never
  // read as chunks.
  head = head.first(static_cast<size_t>(std::min<uint64_t>(head.size(), fileSize)));
  if (head.size() < 12 || !TagIs(head, 0, "RIFF") || !TagIs(head, 8, "WAVE")) {
    return Refused("not a RIFF WAVE file");
  }
  WavLayout layout;
  bool haveFormat = false;
  // Chunks follow one another, each padded to an even length, in any order:
  // the format must come before the samples.
  uint64_t at = 12;
  while (at + 8 <= head.size()) {
    const uint32_t size = U32(head, at + 4);
    const uint64_t body = at + 8;
    if (TagIs(head, at, "fmt ")) {
      // Checks as many bytes as ReadFormat may read: up to 40 for the extensible form, fewer for a
      // short chunk. For a chunk under 16 bytes, ReadFormat refuses before reading anything.
      if (body + std::min<uint32_t>(size, 40) > head.size())
        return Refused("its format chunk is cut short");
      if (std::string why = ReadFormat(head, body, size, &layout); !why.empty())
        return Refused(why);
      haveFormat = true;
    } else if (TagIs(head, at, "data")) {
      if (!haveFormat) return Refused("its samples come before their format");
      // Example: a file of 1001 bytes with samples starting at 44 and a declared size of 2000
      // leaves 957 bytes. For 4-byte frames that becomes 956.
      const uint64_t there = fileSize > body ? fileSize - body : 0;
      const uint64_t bytes = std::min<uint64_t>(size, there);
      layout.dataOffset = body;
      layout.dataBytes = bytes - bytes % layout.FrameBytes();
      if (layout.dataBytes == 0) return Refused("it holds no samples");
      return {true, layout, {}};
    }
    // An odd size is followed by one pad byte, so a 17-byte chunk's successor starts 18 bytes
    // after its body.
    at = body + size + (size & 1);
  }
  // The walk stopped for lack of head bytes while the file goes on, so the chunks may be fine but
  // lie out of reach.
  if (at + 8 <= fileSize && head.size() < fileSize) {
    return Refused("its chunks run past the first " + std::to_string(head.size()) + " bytes");
  }
  return Refused(haveFormat ? "it has no samples chunk" : "it has no format chunk");
}

}  // namespace vorlan
