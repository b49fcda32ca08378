/*
 * Draws the deal and the other positions' plays on the table window. ShowDeal fills and sorts the
 * own hand, resizes the other positions' card and frame pictures, and shows their stacks.
 * ShowReportedPlay takes a play report and hides that position's previous play. It then draws the
 * reported cards at the position's play area with frames for substituted wild cards, and updates
 * the play to beat, the card count and the remaining stack. Per position, PlayState keeps how many
 * cards were played, which chooses the hand slots whose pictures the next play uses, and which
 * pictures lie on the table.
 */
#include "play/table_view.h"

#include <algorithm>
#include <string>

#include "cards/card_picture.h"
#include "play/card_view.h"
#include "play/hand_sort.h"
#include "play/hand_view.h"
#include "protocol/messages.h"
#include "sound/effects.h"
#include "table/seats.h"
#include "ui/model/widget_names.h"
#include "ui/pictures.h"
#include "ui/widget_sets.h"

namespace vorlan {
namespace {


// Unstretched pictures take their own size, as the store draws them.
struct Size {
  double w, h;
};
constexpr Size kCardBackSize{82, 103};
constexpr Size kFewCardsSizes[5] = {{78, 103}, {96, 107}, {114, 112}, {132, 117}, {151, 122}};


// The size is set only when the picture loaded; a failed load leaves the widget as it was.
void LoadUnstretched(Table& t, Widget& w, int number, Size size) {
  if (!LoadResourcePicture(t, w, number)) return;
  w.stretch = false;
  w.width = size.w;
  w.height = size.h;
}

// Picture p of `shanImage` shows the stack for `count` (1 to 5) cards.
void LoadFewCards(Table& t, int position, int count) {
  // Counts outside 1 to 5 are clamped, so 0 shows the one-card picture and 8 shows the five-card
  // picture.
  const int i = std::clamp(count, 1, 5) - 1;
  LoadUnstretched(t, t.window.w(kFewCardsStack, position), t.ui.pictures.fewCards[0][i],
                  kFewCardsSizes[i]);
}

bool IsSideSeat(int p) { return p == 1 || p == 3 || p == 5; }

void SendToBack(Table& t, const std::string& name, int index) {
  // Behind every card on the table, still above the table picture.
  t.window.w(name, index).z = -1;
}

void NoteLastPlay(LastPlay& last, int position, const PlayReportMsg& report) {
  last.lastPlayGroupSize = report.groupSize;
  last.lastPlayCardCount = static_cast<int16_t>(report.count);
  last.lastPlaySeat = static_cast<int16_t>(position);
}

// A played card's picture, in the played-card size at its place on the table.
void PlaceCardPicture(Table& t, int position, int picture, double left, double top) {
  const char* set = CardSetName(position);
  Widget& w = t.window.w(set, picture);
  w.left = left;
  w.top = top;
  w.width = kPlayedCardWidth * t.ui.scaleX;
  w.height = kPlayedCardHeight * t.ui.scaleY;
  w.stretch = true;
  w.visible = true;
  t.window.BringToFront(set, picture);
}

// The frame over the j-th played card marks a wild card standing for
// another rank.
void ShowWildFrame(Table& t, int position, int j, double left, double top, CardWord reported) {
  const char* frames = WildFrameSetName(position);
  // A stands-for value of 0, or one equal to the card's own rank, means no substitution. In that
  // case any frame left from an earlier play at this index is hidden.
  const uint8_t standsFor = StandsForOf(reported);
  Widget& frame = t.window.w(frames, j);
  frame.left = left;
  frame.top = top;
  if (standsFor != 0 && standsFor != RankOf(reported)) {
    LoadResourcePicture(t, frame, kWildFramePicture);
    frame.visible = true;
    t.window.BringToFront(frames, j);
  } else {
    frame.visible = false;
  }
}

// Draws the reported cards where the seat plays and notes them as the play
// to beat. False when the play runs past the seat's ninth card: what fits
// is drawn, nothing is counted.
bool LayOutPlayedCards(Table& t, int position, const PlayReportMsg& report) {
  const SeatRecord& seat = t.table.seats[position];
  PlayState::ShownPlay& shown = t.play.shownPlay[position];
  const int n = report.count;
  const double w0 = t.window.w(CardSetName(position), 0).width;
  for (int j = 0; j < n; ++j) {
    // The j-th reported card uses the picture of hand slot playedSoFar+j. Example: a position that
    // has played 5 cards draws a 3-card play on the pictures of slots 5, 6 and 7.
    const int k = t.play.playedSoFar[position] + j;
    if (k < 0 || k >= kHandSize || j >= kHandSize) return false;
    const CardWord reported = report.cards[j];
    // Only the face is drawn: the suit's low nibble, no wild mark or tag.
    const CardWord card = MakeCard(RankOf(reported), SuitMaskOf(reported) & 0x0F);
    // The face is written into the play to beat even when its picture index below turns out to be
    // invalid.
    t.play.lastPlay.lastPlayCards[j] = LastPlayEntryOf(card);

    const int picture = seat.handSlots[k].pictureIndex;
    shown.pictures[j] = static_cast<int16_t>(picture);
    // A card with an invalid picture index still counts as played; it is only not drawn.
    if (!IsPictureIndex(picture)) continue;
    SetCardPicture(t, position, picture, PictureCodeOf(card));
    const double left = PlayedCardLeft(t, position, n, j, w0);
    const double top = seat.playAreaTop;
    PlaceCardPicture(t, position, picture, left, top);
    ShowWildFrame(t, position, j, left, top, reported);
  }
  return true;
}

void CountPlayedCards(Table& t, int position, int n) {
  SeatRecord& seat = t.table.seats[position];
  t.play.shownPlay[position].count = static_cast<int16_t>(n);
  // The count stays at or above zero even when the report has more cards than the seat holds.
  seat.cardCount = static_cast<int16_t>(std::max(0, seat.cardCount - n));
  // playedSoFar advances so that the position's next play starts on the next unused slots.
  t.play.playedSoFar[position] = static_cast<int16_t>(t.play.playedSoFar[position] + n);
}

// After a play: the seat's stack shows the cards it still holds, or its
// finishing badge when it has none.
void ShowWhatIsLeft(Table& t, int p) {
  const SeatRecord& seat = t.table.seats[p];
  if (seat.cardCount > 0) {
    // A seat with five or fewer cards gets the small-stack picture; a larger count keeps the stack
    // already shown.
    if (seat.cardCount <= 5) {
      LoadFewCards(t, p, seat.cardCount);
      SendToBack(t, kFewCardsStack, p);
      // Side seats 1, 3 and 5 show their StackName widget, so the small stack is loaded but
      // hidden.
      if (IsSideSeat(p)) {
        t.window.w(kFewCardsStack, p).visible = false;
        t.window.w(StackName(p)).visible = true;
      } else {
        t.window.w(kFewCardsStack, p).visible = true;
      }
    }
    // Whichever seat played, every side position that still holds cards ends with its full stack
    // shown and its small stack hidden.
    for (int side : kSidePositions) {
      if (t.table.seats[side].cardCount <= 0) continue;
      t.window.w(kFewCardsStack, side).visible = false;
      t.window.w(StackName(side)).visible = true;
    }
  } else {
    MarkFinished(t, p);
    t.window.w(kFewCardsStack, p).visible = false;
    if (IsSideSeat(p)) t.window.w(StackName(p)).picture = 0;
  }
}

}  // namespace

// Positions 1 and 2 step right from the area's left edge, positions 4 and 5 start 2 × half before
// it, and the others start half before it. Example with scaleX 1 and n = 3: half = (0.33 + 0.39) ×
// 90 = 64.8, so card j of position 0 starts at area − 64.8 + 0.22 · j · w.
double PlayedCardLeft(const Table& t, int position, int n, int j, double w) {
  const double area = t.table.seats[position].playAreaLeft;
  const double step = j * 0.22 * w * t.ui.scaleX;
  const double half = (0.11 * n + 0.39) * 90 * t.ui.scaleX;
  switch (position) {
    case 1:
    case 2: return area + step;
    case 4:
    case 5: return area - 2 * half + step;
    default: return area - half + step;
  }
}

void ShowDeal(Table& t, const DealMsg& deal) {
  PlayTableEffect(t, kSoundDeal);
  SeatRecord& own = t.table.seats[0];
  for (int j = 0; j < kHandSize; ++j) {
    own.handSlots[j].card = deal.cards[j];
    // Slot j starts on picture j. The sort keeps this mapping, because it moves only card words.
    own.handSlots[j].pictureIndex = static_cast<int16_t>(j);
  }
  own.cardCount = kHandSize;
  for (int j = 0; j < kHandSize; ++j) {
    const int code = PictureCodeOf(own.handSlots[j].card);
    Widget& w = t.window.w(kHandPictures, j);
    w.stretch = true;
    // A rejected code makes SetCardPicture minimise the table and return to the lobby, yet the
    // loop goes on over the remaining cards.
    SetCardPicture(t, 0, j, code);
    // A card we cannot show is not drawn; the table has already given way
    // to the lobby.
    if (IsRejectedPictureCode(code)) continue;
    w.left = DealtCardLeft(t, j);
    w.top = t.play.handCardTop;
    w.visible = true;
    t.window.BringToFront(kHandPictures, j);
  }
  // Sorting happens after every picture is placed, so SortHand redraws the slots it changed and
  // restacks them in slot order.
  SortHand(t, 0, own.cardCount, 0);

  for (int p = 1; p < kSeats; ++p) {
    // Each other position restarts at a full hand, with slot k on picture k.
    t.table.seats[p].cardCount = kHandSize;
    for (int k = 0; k < kHandSize; ++k) t.table.seats[p].handSlots[k].pictureIndex = static_cast<int16_t>(k);
    // The other seats' table pictures and frames take the played-card size.
    for (int k = 0; k < kHandSize; ++k) {
      for (const char* set : {CardSetName(p), WildFrameSetName(p)}) {
        Widget& w = t.window.w(set, k);
        w.width = kPlayedCardWidth * t.ui.scaleX;
        w.height = kPlayedCardHeight * t.ui.scaleY;
        w.stretch = true;
      }
    }
  }
  // Side positions show the card back on their full stack. Their small stack also gets the card
  // back but stays hidden until ShowWhatIsLeft shows it.
  for (int p : kSidePositions) {
    Widget& stack = t.window.w(StackName(p));
    LoadUnstretched(t, stack, kCardBackPicture, kCardBackSize);
    stack.visible = true;
    Widget& few = t.window.w(kFewCardsStack, p);
    LoadUnstretched(t, few, kCardBackPicture, kCardBackSize);
    t.window.BringToFront(kFewCardsStack, p);
    few.visible = false;
  }
  // Positions 2 and 4 show the card back on their small-stack widget from the start.
  for (int p : {2, 4}) {
    LoadUnstretched(t, t.window.w(kFewCardsStack, p), kCardBackPicture, kCardBackSize);
    t.window.BringToFront(kFewCardsStack, p);
    t.window.w(kFewCardsStack, p).visible = true;
  }
}

void TakeOffTable(Table& t, int position) {
  if (position < 0 || position >= kSeats) return;
  const PlayState::ShownPlay& shown = t.play.shownPlay[position];
  // The count is clamped. Frames are hidden by play index j, the same numbering ShowWildFrame
  // uses.
  const int count = std::clamp<int>(shown.count, 0, kHandSize);
  for (int j = 0; j < count; ++j) {
    const int picture = shown.pictures[j];
    if (!IsPictureIndex(picture)) continue;
    t.window.w(CardSetName(position), picture).visible = false;
    t.window.w(WildFrameSetName(position), j).visible = false;
  }
}

void MarkFinished(Table& t, int position) {
  if (position < 0 || position >= kSeats) return;
  // Each call takes the next place. The first seat to finish gets place 1 and the badge
  // placeBadges[0].
  t.play.finishCounter = static_cast<int16_t>(t.play.finishCounter + 1);
  t.table.seats[position].finishPlace = t.play.finishCounter;
  if (t.play.finishCounter < 1 || t.play.finishCounter > kSeats) return;
  Widget& badge = t.window.w(kFinishBadge, position);
  LoadResourcePicture(t, badge, t.ui.pictures.placeBadges[t.play.finishCounter - 1]);
  badge.visible = true;
  t.window.BringToFront(kFinishBadge, position);
}

void ShowSideStacks(Table& t) {
  for (int p : kSidePositions) {
    // Side stacks show only while their seat holds cards, and every side position's small stack is
    // hidden here.
    t.window.w(StackName(p)).visible = t.table.seats[p].cardCount > 0;
    t.window.w(kFewCardsStack, p).visible = false;
  }
}

void ShowReportedPlay(Table& t, const PlayReportMsg& report) {
  const int p = PositionOf(t, report.actorBit);
  // A report that opens a trick clears the play to beat before anything else, even when the report
  // is for our own play.
  if (OpensTrick(report.situation)) OpenTrick(t.play.lastPlay);
  PlayTableEffect(t, kSoundOtherPlay);
  // Our own play was already drawn and counted by PlaySelection, so for position 0 only the sound
  // plays.
  if (p == 0) return;

  // The previous play is hidden first, using shownPlay before LayOutPlayedCards overwrites it.
  TakeOffTable(t, p);
  NoteLastPlay(t.play.lastPlay, p, report);
  // When the play runs past the hand, the card count, playedSoFar and the stacks stay unchanged.
  if (!LayOutPlayedCards(t, p, report)) return;
  CountPlayedCards(t, p, report.count);
  ShowWhatIsLeft(t, p);
}

}  // namespace vorlan
