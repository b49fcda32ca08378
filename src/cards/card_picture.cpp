/*
 * Maps cards to picture numbers. PictureCodeOf turns a card word into suit index times 16 plus a
 * rank slot, and IsRejectedPictureCode screens such codes. Two tables, built at compile time, turn
 * a code into a large or small picture number, and the horizontal scale picks between them.
 */
#include "cards/card_picture.h"

#include <string>

namespace vorlan {
namespace {

constexpr CardPictures BuildTable(bool large) {
  CardPictures p{};
  for (int s = 0; s < 4; ++s) {
    for (int r = 3; r <= 15; ++r) {
      // Ranks up to 13 number on from 300 and the ace and two drop back by 13: king of spades (s
      // 3, r 13) is 352, ace of diamonds (s 0, r 14) is 301.
      int small = r <= 13 ? 300 + 13 * s + r : 287 + 13 * s + r;
      p[16 * s + r] = static_cast<int16_t>(large ? 16 * s + r : small);
    }
  }
  // Entries 16 and 17 fall in suit 0's row past the loop's last rank, 15, and the back code 18 is
  // the same in both sets.
  p[16] = large ? 16 : 353;
  p[17] = large ? 17 : 354;
  p[kCardBackCode] = 18;
  return p;
}

constexpr CardPictures kLargePictures = BuildTable(true);
constexpr CardPictures kSmallPictures = BuildTable(false);

}  // namespace

int PictureCodeOf(CardWord card) {
  int suit = SuitIndexOf(card);
  int rank = RankOf(card);
  if (rank >= 3 && rank <= kRankTwo) return suit * 16 + rank;
  // The three has rank 16 but uses slot 3: the three of hearts (suit index 2) gives 2*16+3 = 35.
  if (rank == kRankThree) return suit * 16 + 3;
  if (rank == kRankSmallJoker) return suit * 16 + 16;
  if (rank == kRankBigJoker) return suit * 16 + 17;
  return 0;
}

bool IsRejectedPictureCode(int code) {
  if (code < 0 || code > 127) return true;
  // Code 35 splits into low 3 and high 2 and is accepted because low is above 2. Code 16 (high 1,
  // low 0) is accepted.
  int low = code % 16;
  int high = code / 16;
  if (low > 2) return false;
  return high != 1 && high != 5;
}

const CardPictures& CardPicturesFor(double scaleX) {
  return scaleX == 1.0 ? kLargePictures : kSmallPictures;
}

}  // namespace vorlan
