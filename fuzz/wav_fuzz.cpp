// The WAV reader on arbitrary file bytes, with the whole file as its head
// and with shorter heads: it never reads out of bounds, and what it takes
// lies within the file, in whole frames of a shape the player plays.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/wav_reader.h"

namespace {

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "WAV invariant broken: %s\n", what);
  std::abort();
}

void Check(std::span<const uint8_t> head, uint64_t fileSize) {
  const vorlan::WavReading r = vorlan::ReadWavLayout(head, fileSize);
  if (!r.ok) {
    if (r.error.empty()) Broken("a refusal without a reason");
    return;
  }
  const vorlan::WavLayout& l = r.layout;
  if (l.channels != 1 && l.channels != 2) Broken("channels");
  if (l.bitsPerSample != 8 && l.bitsPerSample != 16) Broken("sample width");
  if (l.rate <= 0 || l.rate > vorlan::kWavHighestRate) Broken("rate");
  if (l.dataBytes == 0 || l.dataBytes % l.FrameBytes() != 0) Broken("whole frames");
  if (l.dataOffset + l.dataBytes > fileSize) Broken("samples past the end of the file");
}

void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Random bytes seldom spell a WAV header, so the input is also read as the
// fields of one: the first bytes choose a plausible format chunk, the next
// four the samples' declared size, and the rest follows as chunks.
std::vector<uint8_t> Planted(std::span<const uint8_t> in) {
  if (in.size() < 12) return {};
  const uint16_t channels = 1 + (in[0] & 1);
  const uint16_t bits = (in[0] & 2) ? 16 : 8;
  const uint16_t align = (in[0] & 4) ? in[1] : channels * bits / 8;
  const uint32_t rate = in[2] | in[3] << 8 | (in[0] & 8 ? in[4] << 16 : 0);
  std::vector<uint8_t> b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  Put32(b, 16);
  Put32(b, static_cast<uint32_t>((in[0] & 16 ? 3 : 1) | channels << 16));
  Put32(b, rate);
  Put32(b, rate * align);
  Put32(b, static_cast<uint32_t>(align | bits << 16));
  if (in[0] & 32) b.insert(b.end(), {'L', 'I', 'S', 'T', in[5], 0, 0, 0});
  b.insert(b.end(), {'d', 'a', 't', 'a', in[6], in[7], in[8], in[9]});
  b.insert(b.end(), in.begin() + 10, in.end());
  return b;
}

void CheckHeads(std::span<const uint8_t> file) {
  const size_t size = file.size();
  Check(file, size);
  // The device reads only the first bytes; the file may also be longer or
  // shorter than what was read.
  for (size_t head : {size_t{12}, size_t{44}, size / 2}) {
    if (head <= size) Check(file.first(head), size);
  }
  if (size > 0) Check(file.first(size - 1), size + 1000);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);
  CheckHeads(input);
  const std::vector<uint8_t> planted = Planted(input);
  CheckHeads(planted);
  return 0;
}
