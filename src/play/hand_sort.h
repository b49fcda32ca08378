// The user's hand in slots: sorting it into playing order and telling which
// hand pictures still show a card of the hand.
#pragma once

#include <cstdint>

namespace vorlan {

struct Table;

// Sorts slots first .. first+count-1 of the seat at screen position `seat`
// by descending rank, then descending suit index. Only the card words move:
// each slot keeps its picture, and for the own seat a raised picture hands
// its height on with its card, so the selection follows the cards. The own
// seat's changed pictures are redrawn, each in front of the one before.
void SortHand(Table& t, int seat, int count, int first);

// True when one of the own slots 0..cardCount-1 is shown by hand picture
// `pictureIndex`.
bool IsHandPicture(const Table& t, int pictureIndex);

}  // namespace vorlan
