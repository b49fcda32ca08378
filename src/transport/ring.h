// A byte ring of exactly 128 frames. Empty when both indices are equal, so it
// holds at most 34815 bytes.
#pragma once

#include <array>
#include <cstdint>

#include "protocol/frame.h"

namespace vorlan {

class Ring {
 public:
  static constexpr uint32_t kSize = 34816;
  static_assert(kSize == 128 * kFrameSize);

  uint32_t Waiting() const { return (write_ - read_ + kSize) % kSize; }
  uint32_t Free() const { return kSize - 1 - Waiting(); }
  void Reset() { read_ = write_ = 0; }

  // Stores one byte; false when the ring has overflowed (write caught up with read).
  bool Put(uint8_t b) {
    bytes_[write_] = b;
    write_ = (write_ + 1) % kSize;
    return write_ != read_;
  }
  void PutFrame(const Frame& f) {
    for (uint8_t b : f) Put(b);
  }
  // Copies the frame at the read index without taking it.
  Frame Peek() const {
    Frame f;
    for (uint32_t i = 0; i < kFrameSize; ++i) f[i] = bytes_[(read_ + i) % kSize];
    return f;
  }
  void Skip(uint32_t n) { read_ = (read_ + n) % kSize; }
  // Takes back the last `n` bytes written (at most what waits).
  void Unput(uint32_t n) {
    if (n > Waiting()) n = Waiting();
    write_ = (write_ + kSize - n) % kSize;
  }
  Frame Take() {
    Frame f = Peek();
    Skip(kFrameSize);
    return f;
  }

 private:
  std::array<uint8_t, kSize> bytes_{};
  uint32_t read_ = 0;
  uint32_t write_ = 0;
};

}  // namespace vorlan
