/*
 * Places and selects the own hand's pictures. A card counts as selected exactly while its
 * picture's top lies above the resting row, and a left press toggles that. The layout helpers
 * compute left edges from a slot index, the width of hand picture 0 and the horizontal scale.
 * LayOutHand applies them to the slots that remain after a play.
 */
#include "play/hand_view.h"

#include <algorithm>

#include "play/hand_sort.h"
#include "play/play_action.h"
#include "sound/effects.h"

namespace vorlan {
namespace {

int HandCount(const Table& t) { return std::clamp<int>(t.table.seats[0].cardCount, 0, kHandSize); }

double HandPictureWidth(const Table& t) {
  // If the widget is missing the width is 0, which collapses every step to zero so all cards share
  // one left edge.
  const Widget* w = t.window.find(kHandPictures, 0);
  return w ? w->width : 0;
}

}  // namespace

// An index outside the hand, or a picture that cannot be found, counts as not raised.
bool IsRaised(const Table& t, int picture) {
  if (!IsPictureIndex(picture)) return false;
  const Widget* w = t.window.find(kHandPictures, picture);
  return w && w->top < t.play.handCardTop;
}

void LowerHand(Table& t) {
  const auto& slots = t.table.seats[0].handSlots;
  for (int k = 0; k < HandCount(t); ++k) {
    if (IsRaised(t, slots[k].pictureIndex)) {
      t.window.w(kHandPictures, slots[k].pictureIndex).top = t.play.handCardTop;
    }
  }
}

double DealtCardLeft(const Table& t, int k) {
  // Any scale other than 1 spreads the dealt cards 0.3 picture widths apart instead of 0.22.
  const double f = t.ui.scaleX == 1.0 ? 0.22 : 0.3;
  return (k * f * HandPictureWidth(t) + 360) * t.ui.scaleX;
}

double HandCardLeft(const Table& t, int k, int count) {
  // Fewer cards start further right. Example: with 2 cards the base is 430, so slot 1 sits at
  // (0.22 × width + 430) × scaleX.
  const double b = count <= 1 ? 450 : count <= 3 ? 430 : count <= 6 ? 400 : 370;
  return (k * 0.22 * HandPictureWidth(t) + b) * t.ui.scaleX;
}

void LayOutHand(Table& t) {
  const int count = HandCount(t);
  // Every left edge is computed before any picture moves.
  double lefts[kHandSize];
  // The count is clamped to kHandSize, so this local array is never indexed past its end.
  for (int k = 0; k < count; ++k) lefts[k] = HandCardLeft(t, k, count);
  for (int k = 0; k < count; ++k) {
    const int picture = t.table.seats[0].handSlots[k].pictureIndex;
    if (!IsPictureIndex(picture)) continue;
    Widget& w = t.window.w(kHandPictures, picture);
    w.left = lefts[k];
    w.top = t.play.handCardTop;
    w.visible = true;
    // Bringing each picture to the front in slot order makes every card overlap the one to its
    // left.
    t.window.BringToFront(kHandPictures, picture);
  }
}

void HandCardPress(Table& t, int picture, MouseButton button) {
  if (button == MouseButton::Left) {
    // Pictures of cards already on the table do not react.
    if (!IsHandPicture(t, picture)) return;
    Widget& w = t.window.w(kHandPictures, picture);
    if (w.top < t.play.handCardTop) {
      w.top = t.play.handCardTop;
      PlayTableEffect(t, kSoundLower);
    } else {
      // Raising lifts the picture by a fifth of its height. Any top above handCardTop counts as
      // raised.
      w.top = t.play.handCardTop - w.height / 5;
      PlayTableEffect(t, kSoundRaise);
    }
  } else if (button == MouseButton::Right) {
    // The right button plays whatever is raised without going through the play button, but only
    // under these turn conditions.
    if (t.play.canAct && t.play.turnOpen && t.table.countdownsEnabled) PlaySelection(t);
  }
}

}  // namespace vorlan
