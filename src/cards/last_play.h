// The play to beat: one shared record for the table, written when the user's
// play has been sent, when the server reports a play, and cleared (group size
// 0) when a new trick opens.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "cards/card_word.h"

namespace vorlan {

inline constexpr int kMaxPlayCards = 9;

struct LastPlay {
  int16_t lastPlayGroupSize = 0;  // 0: the user may lead freely
  int16_t lastPlayCardCount = 0;
  // Each entry rank + suit nibble * 65536: no stands-for, no marks.
  std::array<int32_t, kMaxPlayCards> lastPlayCards{};
  int16_t lastPlaySeat = 0;  // screen position of the seat that made it
};

// The form in which a card is kept as part of the last play.
inline int32_t LastPlayEntryOf(CardWord c) { return RankOf(c) + (SuitMaskOf(c) & 0x0F) * 65536; }

// The entries of the last play that count; a count from the wire outside
// 0..9 is held to it.
inline std::span<const int32_t> LastPlayCardsOf(const LastPlay& p) {
  int n = std::clamp<int>(p.lastPlayCardCount, 0, kMaxPlayCards);
  return std::span<const int32_t>(p.lastPlayCards.data(), static_cast<std::size_t>(n));
}

// Records a play of `groupSize` made of `cards` by screen position `seat`.
inline void RecordLastPlay(LastPlay& p, int16_t groupSize, std::span<const CardWord> cards,
                           int16_t seat) {
  std::size_t n = std::min<std::size_t>(cards.size(), kMaxPlayCards);
  p.lastPlayGroupSize = groupSize;
  p.lastPlayCardCount = static_cast<int16_t>(n);
  p.lastPlayCards.fill(0);
  for (std::size_t i = 0; i < n; ++i) p.lastPlayCards[i] = LastPlayEntryOf(cards[i]);
  p.lastPlaySeat = seat;
}

// A new trick: whoever is next leads.
inline void OpenTrick(LastPlay& p) { p.lastPlayGroupSize = 0; }

}  // namespace vorlan
