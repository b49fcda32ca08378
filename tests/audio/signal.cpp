/*
 * Measures recordings of 16-bit samples scaled to [-1, 1): RMS level, the loudest or quietest 100
 * ms window, and one tone's share by the Goertzel recurrence. All levels are mean square power in
 * dB against full scale, with -200 standing for no power or nothing to measure. Also writes WAV
 * files of sine runs in a chosen rate, channel count, width and format tag.
 */
#include "signal.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>

namespace vorlan::test {
namespace {

// 10 * log10 of a mean square; 0.01 gives -20 dB.
double ToDb(double power) { return power > 0 ? 10 * std::log10(power) : -200; }

template <typename Pick>
double PickWindowDb(const std::vector<int16_t>& samples, int rate, double start, Pick pick) {
  // At 16000 Hz a window is 1600 samples; a trailing partial window is skipped, and fewer samples
  // than one window return `start`.
  const size_t window = rate / 10;
  double best = start;
  for (size_t at = 0; at + window <= samples.size(); at += window) {
    best = pick(best, LevelDb(samples, at, at + window));
  }
  return best;
}

// Writes the lowest `bytes` bytes, least significant first, as WAV requires.
void Put(std::ofstream& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xff));
}

}  // namespace

double LevelDb(const std::vector<int16_t>& samples, size_t from, size_t to) {
  to = std::min(to, samples.size());
  if (from >= to) return -200;
  double sum = 0;
  for (size_t i = from; i < to; ++i) {
    const double x = samples[i] / 32768.0;
    sum += x * x;
  }
  // A half-scale sine has mean square 0.125, about -9 dB.
  return ToDb(sum / (to - from));
}

double LoudestWindowDb(const std::vector<int16_t>& samples, int rate) {
  return PickWindowDb(samples, rate, -200, [](double a, double b) { return std::max(a, b); });
}

double QuietestWindowDb(const std::vector<int16_t>& samples, int rate) {
  return PickWindowDb(samples, rate, 0, [](double a, double b) { return std::min(a, b); });
}

double ToneShareDb(const std::vector<int16_t>& samples, int rate, double hz) {
  if (samples.empty()) return -200;
  // Radians per sample: 440 Hz at 16000 Hz is about 0.173.
  const double w = 2 * std::numbers::pi * hz / rate;
  const double coeff = 2 * std::cos(w);
  double s1 = 0, s2 = 0, total = 0;
  for (int16_t v : samples) {
    const double x = v / 32768.0;
    const double s0 = x + coeff * s1 - s2;
    s2 = s1;
    s1 = s0;
    total += x * x;
  }
  // Power of the tone: |X|^2 * 2 / N^2 is the mean square of a sine of that
  // amplitude; compare it with the mean square of everything.
  const double n = static_cast<double>(samples.size());
  const double toneSquare = (s1 * s1 + s2 * s2 - coeff * s1 * s2) * 2 / (n * n);
  return ToDb(toneSquare) - ToDb(total / n);
}

void WriteToneWav(const std::string& path, double hz, double seconds, int rate) {
  WriteTonesWav(path, {{hz, seconds}}, {.rate = rate});
}

void WriteTonesWav(const std::string& path, const std::vector<std::pair<double, double>>& tones,
                   const WavShape& shape) {
  // Each tone is cut to whole frames: 0.3 s at 16000 Hz is 4800.
  uint32_t frames = 0;
  for (const auto& [hz, seconds] : tones) frames += static_cast<uint32_t>(seconds * shape.rate);
  const int sampleBytes = shape.bits / 8;
  const uint32_t bytes = frames * shape.channels * sampleBytes;
  std::ofstream out(path, std::ios::binary);
  out.write("RIFF", 4);
  // 36 covers "WAVE", the 24-byte fmt chunk and the 8-byte data header; e.g. 2 s of 8-bit stereo
  // at 11025 Hz is 44100 data bytes.
  Put(out, 36 + bytes, 4);
  out.write("WAVEfmt ", 8);
  Put(out, 16, 4);
  Put(out, shape.formatTag, 2);
  Put(out, shape.channels, 2);
  Put(out, shape.rate, 4);
  Put(out, shape.rate * shape.channels * sampleBytes, 4);
  Put(out, shape.channels * sampleBytes, 2);
  Put(out, shape.bits, 2);
  out.write("data", 4);
  Put(out, bytes, 4);
  for (const auto& [hz, seconds] : tones) {
    const auto count = static_cast<uint32_t>(seconds * shape.rate);
    for (uint32_t i = 0; i < count; ++i) {
      // Amplitude is 0.5, and the phase restarts at zero with each tone since i does.
      const double x = 0.5 * std::sin(2 * std::numbers::pi * hz * i / shape.rate);
      for (int c = 0; c < shape.channels; ++c) {
        // 8-bit samples are unsigned around 128; 16-bit ones signed.
        if (shape.bits == 8) {
          // 0.5 becomes 128 + 64 = 192, and -0.5 becomes 64.
          Put(out, static_cast<uint8_t>(128 + std::lround(x * 127)), 1);
        } else {
          // The cast to uint16_t keeps the two's complement bits, which Put writes low byte first.
          Put(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(x * 32767))), 2);
        }
      }
    }
  }
}

}  // namespace vorlan::test
