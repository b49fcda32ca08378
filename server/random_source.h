// Where the server's chance comes from: deals, card tags, hand numbers,
// session tokens, prizes and bot chat. By default the operating system's
// cryptographic generator through OpenSSL, so no deal can be foretold from
// what a player has seen; a seeded generator only for tests and benchmarks
// (--seed), which makes every deal repeatable and therefore predictable.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <random>

namespace vorlan::server {

class RandomSource {
 public:
  using result_type = uint32_t;
  static constexpr result_type min() { return 0; }
  static constexpr result_type max() { return std::numeric_limits<result_type>::max(); }

  // The system's generator (OpenSSL RAND_bytes).
  static RandomSource System() { return RandomSource(); }
  // A repeatable sequence: the same as std::mt19937 seeded with `seed`.
  static RandomSource Seeded(uint32_t seed);

  result_type operator()();
  // A number from `low` to `high`, both included.
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(*this); }
  bool seeded() const { return seeded_; }

 private:
  RandomSource() = default;
  void Refill();

  bool seeded_ = false;
  std::mt19937 seededEngine_;
  // System randomness is drawn in blocks: one RAND_bytes call per 64 numbers.
  std::array<result_type, 64> block_{};
  std::size_t used_ = block_.size();
};

}  // namespace vorlan::server
