// Runs the fuzz target without libFuzzer (for compilers that lack it): the
// files named on the command line, then seeded random inputs for a while.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  double seconds = 3;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("-max_total_time=", 0) == 0) {
      seconds = std::atof(a.c_str() + 16);
      continue;
    }
    std::ifstream in(a, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  }
  std::mt19937 rng(12345);
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  long runs = 0;
  while (std::chrono::steady_clock::now() < end) {
    std::vector<uint8_t> input(rng() % 4096);
    for (auto& b : input) b = static_cast<uint8_t>(rng());
    // Frames that look real reach the handlers: plant plausible types.
    for (std::size_t at = 1 + 3; at < input.size(); at += 272) {
      static const uint8_t kTypes[] = {1, 6, 9, 16, 18, 19, 20, 21, 22, 23, 29, 44, 45, 46, 91, 92};
      input[at] = kTypes[rng() % sizeof kTypes];
    }
    LLVMFuzzerTestOneInput(input.data(), input.size());
    ++runs;
  }
  std::printf("%s: %ld random inputs, no crash\n", argv[0], runs);
  return 0;
}
