#include "server/random_source.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cstdio>
#include <cstdlib>

namespace vorlan::server {

RandomSource RandomSource::Seeded(uint32_t seed) {
  RandomSource r;
  r.seeded_ = true;
  r.seededEngine_.seed(seed);
  return r;
}

RandomSource::result_type RandomSource::operator()() {
  if (seeded_) return static_cast<result_type>(seededEngine_());
  if (used_ == block_.size()) Refill();
  const result_type v = block_[used_];
  block_[used_++] = 0;  // drawn numbers are not kept
  return v;
}

void RandomSource::Refill() {
  if (RAND_bytes(reinterpret_cast<unsigned char*>(block_.data()), sizeof block_) != 1) {
    // Dealing on anything weaker would be the predictable shuffle again.
    std::fputs("vorlan-server: the system's random source failed; stopping\n", stderr);
    std::abort();
  }
  used_ = 0;
}

}  // namespace vorlan::server
