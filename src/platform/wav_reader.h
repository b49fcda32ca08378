// The layout of a WAV file: where its samples lie and how to play them. Only
// plain PCM is taken (8-bit unsigned or 16-bit signed, mono or stereo, any
// rate a sound server plays); anything else is refused with the reason, so a
// bad file plays nothing instead of noise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace vorlan {

struct WavLayout {
  int rate = 0;             // frames per second
  int channels = 0;         // 1 or 2
  int bitsPerSample = 0;    // 8 (unsigned) or 16 (signed, little-endian)
  uint64_t dataOffset = 0;  // where the samples start in the file
  uint64_t dataBytes = 0;   // whole frames only, and only what the file holds
  int FrameBytes() const { return channels * bitsPerSample / 8; }
};

struct WavReading {
  bool ok = false;
  WavLayout layout;
  std::string error;  // why the file was refused, when !ok
};

// The chunk headers are looked for in `head`, the file's first bytes; every
// chunk before the samples must lie within it. `fileSize` bounds the samples:
// a declared size past the end of the file is cut to what is there.
inline constexpr size_t kWavHeadBytes = 16 * 1024;
inline constexpr int kWavHighestRate = 384000;
WavReading ReadWavLayout(std::span<const uint8_t> head, uint64_t fileSize);

}  // namespace vorlan
