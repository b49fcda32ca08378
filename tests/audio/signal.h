// What a recording holds: its level and the strength of single tones; and
// tone files to play.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vorlan::test {

// RMS level of samples [from, to) in dB below full scale; -200 for silence.
double LevelDb(const std::vector<int16_t>& samples, size_t from, size_t to);
// The loudest level of any 100 ms window, and the quietest.
double LoudestWindowDb(const std::vector<int16_t>& samples, int rate);
double QuietestWindowDb(const std::vector<int16_t>& samples, int rate);
// Level of the `hz` component (Goertzel) relative to the whole signal, in dB.
double ToneShareDb(const std::vector<int16_t>& samples, int rate, double hz);
// Writes a mono 16-bit WAV of a sine at `hz`, `seconds` long, at half scale.
void WriteToneWav(const std::string& path, double hz, double seconds, int rate);
// The same in other shapes: sines of (hz, seconds) one after another, in
// every channel, with `formatTag` written as given (1 is PCM).
struct WavShape {
  int rate = 16000;
  int channels = 1;
  int bits = 16;
  int formatTag = 1;
};
void WriteTonesWav(const std::string& path, const std::vector<std::pair<double, double>>& tones,
                   const WavShape& shape);

}  // namespace vorlan::test
