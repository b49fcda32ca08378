// The user's hand on screen: the fanned row of `cardImage0` pictures along
// the bottom of the table. A card is selected exactly when its picture sits
// above the resting row (`handCardTop`); there is no other selection flag.
#pragma once

#include "app/table.h"
#include "ui/input.h"
#include "ui/model/widget_names.h"

namespace vorlan {

inline constexpr const char* kHandPictures = kCardRow0;

inline bool IsPictureIndex(int i) { return i >= 0 && i < kHandSize; }

// True when hand picture `picture` is above the resting row.
bool IsRaised(const Table& t, int picture);
// Puts every raised picture of the hand back on the resting row.
void LowerHand(Table& t);

// Left edge of slot k right after the deal: the cards spread a little wider
// in the reduced layout.
double DealtCardLeft(const Table& t, int k);
// Left edge of slot k when `count` cards remain after one of our plays.
double HandCardLeft(const Table& t, int k, int count);
// Lays the remaining hand out again after a play, each card in front of the
// one before, all resting.
void LayOutHand(Table& t);

// A mouse button pressed on hand picture `picture`: the left button toggles
// the card, the right one plays the selection when the turn allows it.
void HandCardPress(Table& t, int picture, MouseButton button);

}  // namespace vorlan
