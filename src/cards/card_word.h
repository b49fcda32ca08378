// The card word: one 32-bit value per card, rank + standsFor*256 +
// suitMask*65536 + marks*16777216; four bytes, least significant first, on
// the wire.
#pragma once

#include <cstdint>

namespace vorlan {

using CardWord = int32_t;

// Rank values. A higher value is a higher card; the two and the three rank
// above the ace.
inline constexpr uint8_t kRankAce = 14;
inline constexpr uint8_t kRankTwo = 15;
inline constexpr uint8_t kRankThree = 16;
inline constexpr uint8_t kRankSmallJoker = 17;
inline constexpr uint8_t kRankBigJoker = 18;

// Suit mask bits (low nibble of the third byte).
inline constexpr uint8_t kDiamonds = 1;
inline constexpr uint8_t kClubs = 2;
inline constexpr uint8_t kHearts = 4;
inline constexpr uint8_t kSpades = 8;

inline uint8_t RankOf(CardWord c) { return static_cast<uint8_t>(c & 0xFF); }
inline uint8_t StandsForOf(CardWord c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
inline uint8_t SuitMaskOf(CardWord c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }
inline uint8_t MarksOf(CardWord c) {
  return static_cast<uint8_t>((static_cast<uint32_t>(c) >> 24) & 0xFF);
}
// Wild when the high nibble of the marks is exactly 1 (marks 0x10 to 0x1F).
inline bool IsWild(CardWord c) { return MarksOf(c) / 16 == 1; }
// Set by the server at the deal and sent back unchanged in our plays.
inline uint8_t TagOf(CardWord c) { return MarksOf(c) & 0x0F; }

inline CardWord MakeCard(uint8_t rank, uint8_t suitMask, bool wild = false, uint8_t tag = 0,
                         uint8_t standsFor = 0) {
  uint32_t marks = (wild ? 0x10u : 0u) | (tag & 0x0Fu);
  return static_cast<CardWord>(rank | (uint32_t{standsFor} << 8) | (uint32_t{suitMask} << 16) |
                               (marks << 24));
}

// The same card with its second byte replaced.
inline CardWord WithStandsFor(CardWord c, uint8_t standsFor) {
  return static_cast<CardWord>((static_cast<uint32_t>(c) & ~0xFF00u) | (uint32_t{standsFor} << 8));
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

// Diamonds 0, clubs 1, hearts 2, spades 3; a joker's mask of 0 or 1 gives 0.
inline uint8_t SuitIndexOf(CardWord c) { return BitIndex(SuitMaskOf(c) & 0x0F); }

}  // namespace vorlan
