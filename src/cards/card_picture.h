// Card pictures: the picture code of a card, the two picture tables (large
// and small cards) and loading a card picture into the hand or a table set.
#pragma once

#include <array>
#include <cstdint>

#include "cards/card_word.h"

namespace vorlan {

inline constexpr int kCardBackCode = 18;
inline constexpr int kPictureCodes = 64;

// Entry i holds the picture number for picture code i; 0 = no picture.
using CardPictures = std::array<int16_t, kPictureCodes>;

// The code of a card: suit index * 16 + rank for ranks 3 to 15, the three's
// picture for rank 16, 16 and 17 for the jokers (plus 16 per suit index, so a
// joker with a suit above clubs gives a rejected code). Ranks outside 3..18
// have no picture and give 0, which is rejected.
int PictureCodeOf(CardWord card);

// True for the codes no card picture can have: low nibble 0, 1 or 2 under a
// high nibble of 0, 2, 3, 4, 6 or 7, anything negative and anything above 127.
bool IsRejectedPictureCode(int code);

// The large set when `scaleX` is exactly 1, the small set otherwise.
const CardPictures& CardPicturesFor(double scaleX);

}  // namespace vorlan
