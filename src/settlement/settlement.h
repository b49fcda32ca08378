// The settlement of a hand: six hand-result frames build the score board,
// reveal the cards still held, keep the tallies and the gold, fill the hero
// list, write the hand record and start the countdown to the next hand.
#pragma once

#include <array>
#include <string>

#include "app/table.h"

namespace vorlan {

// Level names by level number 1..40 (entry 0 is unused).

// Keeps one hand-result frame; the sixth of a hand runs the settlement.
void SettleHand(Table& t, const Frame& f);

// A number as the settlement shows it: plain decimal, no fraction.
std::string PlainNumber(double v);
// A hand number right-aligned in six characters, as the hero list shows it.
std::string HandNumberLine(int hand);

// Adds the prize lines of position `n` (the prop plug-in's "|"-separated
// items) to `State`(n); an item ending in eight digits sets the list colour.
void AddPrizeLines(Table& t, int n);

// A 24-bit colour with red in the low byte, as colours are written down.
uint32_t ColourValue(Color c);
Color ColourFromValue(uint32_t v);

}  // namespace vorlan
