/*
 * Sorts a range of a seat's hand slots in place by swapping only their card words, so each slot
 * keeps its picture. For the own seat, the pictures in the range are hidden before the sort and
 * shown again afterwards in slot order. Only slots whose card changed get a new picture loaded. It
 * also tells whether a picture index still belongs to one of the own hand's slots.
 */
#include "play/hand_sort.h"

#include <algorithm>
#include <array>
#include <utility>

#include "app/table.h"
#include "cards/card_picture.h"
#include "play/card_view.h"
#include "ui/model/widget_names.h"

namespace vorlan {
namespace {

constexpr const char* kHandPictures = kCardRow0;

bool IsPictureIndex(int i) { return i >= 0 && i < kHandSize; }

// When two cards have the same rank and suit index, neither sorts before the other, so the
// selection sort below never swaps them.
bool SortsBefore(CardWord a, CardWord b) {
  if (RankOf(a) != RankOf(b)) return RankOf(a) > RankOf(b);
  return SuitIndexOf(a) > SuitIndexOf(b);
}

}  // namespace

void SortHand(Table& t, int seat, int count, int first) {
  if (seat < 0 || seat >= kSeats || first < 0 || count <= 0) return;
  int end = std::min(first + count, kHandSize);
  auto& slots = t.table.seats[seat].handSlots;
  const bool own = seat == 0;

  // Keeps the cards as they were before sorting, so that afterwards only slots whose card actually
  // changed are redrawn.
  std::array<CardWord, kHandSize> before{};
  for (int k = first; k < end; ++k) {
    before[k] = slots[k].card;
    if (own && IsPictureIndex(slots[k].pictureIndex)) {
      t.window.w(kHandPictures, slots[k].pictureIndex).visible = false;
    }
  }

  for (int i = first; i < end - 1; ++i) {
    for (int j = i + 1; j < end; ++j) {
      if (!SortsBefore(slots[j].card, slots[i].card)) continue;
      std::swap(slots[i].card, slots[j].card);
      if (own && IsPictureIndex(slots[i].pictureIndex) && IsPictureIndex(slots[j].pictureIndex)) {
        Widget& a = t.window.w(kHandPictures, slots[i].pictureIndex);
        Widget& b = t.window.w(kHandPictures, slots[j].pictureIndex);
        // Selection is stored only in a picture's top, so swapping the two tops moves the raised
        // state along with the card. When both tops are equal there is nothing to hand on.
        if (a.top != b.top) std::swap(a.top, b.top);
      }
    }
  }

  if (!own) return;
  for (int k = first; k < end; ++k) {
    int picture = slots[k].pictureIndex;
    if (!IsPictureIndex(picture)) continue;
    // Unchanged slots keep their loaded picture. Every slot is still brought to the front, so that
    // later slots cover earlier ones.
    if (slots[k].card != before[k]) SetCardPicture(t, 0, picture, PictureCodeOf(slots[k].card));
    t.window.BringToFront(kHandPictures, picture);
    t.window.w(kHandPictures, picture).visible = true;
  }
}

bool IsHandPicture(const Table& t, int pictureIndex) {
  const SeatRecord& own = t.table.seats[0];
  int n = std::clamp<int>(own.cardCount, 0, kHandSize);
  for (int k = 0; k < n; ++k) {
    if (own.handSlots[k].pictureIndex == pictureIndex) return true;
  }
  return false;
}

}  // namespace vorlan
