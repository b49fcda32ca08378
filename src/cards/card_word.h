// The card word: one 32-bit value per card, rank + standsFor*256 +
// suitMask*65536 + marks*16777216; four bytes, least significant first, on
// the wire.
#pragma once

#include <cstdint>

namespace vorlan {

using CardWord = int32_t;

inline uint8_t RankOf(CardWord c) { return static_cast<uint8_t>(c & 0xFF); }
inline uint8_t StandsForOf(CardWord c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
inline uint8_t SuitMaskOf(CardWord c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }
inline uint8_t MarksOf(CardWord c) { return static_cast<uint8_t>((static_cast<uint32_t>(c) >> 24) & 0xFF); }
inline bool IsWild(CardWord c) { return MarksOf(c) / 16 == 1; }
inline uint8_t TagOf(CardWord c) { return MarksOf(c) & 0x0F; }

inline CardWord MakeCard(uint8_t rank, uint8_t suitMask, bool wild = false, uint8_t tag = 0,
                         uint8_t standsFor = 0) {
  uint32_t marks = (wild ? 0x10u : 0u) | (tag & 0x0Fu);
  return static_cast<CardWord>(rank | (uint32_t{standsFor} << 8) | (uint32_t{suitMask} << 16) |
                               (marks << 24));
}

// Halves a 16-bit value until it is 1 or less; returns the number of halvings.
// For a single set bit that is the bit's position.
inline uint8_t BitIndex(uint16_t value) {
  uint8_t n = 0;
  while (value > 1) {
    value /= 2;
    ++n;
  }
  return n;
}

}  // namespace vorlan
