// The rules the server judges by: one deck of 54, nine cards to each of six
// seats, every card of rank 15 or more wild, plays are groups of one rank
// with wild cards filling in. Pure functions over card words; no I/O.
#pragma once

#include <array>
#include <cstdint>
#include <random>

#include "server/random_source.h"
#include <span>
#include <vector>

#include "cards/card_word.h"
#include "cards/legality.h"
#include "protocol/game.h"

namespace vorlan::server {

// Twos (15), threes (16) and both jokers (17, 18) are wild.
inline constexpr uint8_t kFirstWildRank = 15;

using Cards = std::vector<CardWord>;
using Deal = std::array<Cards, kSeats>;

// The 54 cards, each marked wild or natural, tags 0.
Cards NewDeck();
// Shuffles a deck, gives every card a random 4-bit tag and deals nine to
// each seat; each hand is sorted high to low.
Deal DealCards(RandomSource& rng);

// Identity of a card for matching a player's claim against the hand: rank,
// suit and marks. standsFor is what the player says a wild card means; the
// server works that out itself.
inline CardWord Identity(CardWord c) { return MakeCard(RankOf(c), SuitMaskOf(c), IsWild(c), TagOf(c)); }

// Sort key: rank descending, then suit index descending (the clients' order).
void SortHighToLow(Cards& cards);

// The play key: the lowest rank among the cards (wild ranks included).
uint8_t PlayKey(std::span<const CardWord> cards);

// The play to beat. size 0 means the next player leads freely.
struct PlayToBeat {
  uint8_t size = 0;
  uint8_t key = 0;
  int seat = -1;
  Cards cards;
};

// Whether `play` is a group that may go on `last` (any group when leading),
// with its size and key.
PlayJudgement Judge(std::span<const CardWord> play, const PlayToBeat& last);

// The cards as they are reported: natural cards first, then wild cards,
// each part high to low; every wild card stands for the play key. An
// all-wild play is led by its cards of the key's rank.
Cards OrderForReport(Cards cards);

// Bot strategy: the cheapest legal play, or an empty set to pass. Leading,
// it sheds its lowest natural rank whole; following, it beats with the lowest
// natural rank that can make the size, spending wild cards only when it must.
Cards ChooseBotPlay(const Cards& hand, const PlayToBeat& last);
// The card played for a player who lets a leading turn run out.
CardWord LowestCard(const Cards& hand);

// Hand score in units of the stake for finishing place 1..6. Odd numbers, so
// three hands never sum to zero and a game always has a winner or loser.
int PlaceScore(int place);

// Level 1..40 from points, and its name as the clients show it.
int LevelForPoints(int64_t points);
const char* LevelName(int level);

}  // namespace vorlan::server
