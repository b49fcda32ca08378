// The hand journal in the player store, on both engines: a hand cut after
// any journal write comes back from the store exactly as the live hand
// stood at that write; writes repeat harmlessly; an ended hand is gone.
#include <gtest/gtest.h>

#include <sstream>

#include "server/hand_journal.h"
#include "server/player_store.h"
#include "server/profile.h"
#include "store_engines.h"
#include "support/postgres_cluster.h"

namespace vorlan::server {
namespace {

// Everything a table reads from a hand, as one text to compare.
std::string Describe(const Hand& h) {
  std::ostringstream out;
  out << "turn " << h.turn() << " last " << int{h.last().size} << "/" << int{h.last().key} << "@"
      << h.last().seat << " [" << EncodeCards(h.last().cards) << "]";
  for (int s = 0; s < kSeats; ++s) out << " | " << h.place(s) << ":" << EncodeCards(h.cards(s));
  return out.str();
}

HandJournal NewJournal(const std::string& id, const std::string& server, RandomSource& rng) {
  HandJournal j;
  j.id = id;
  j.server = server;
  j.table = 3;
  j.number = 4711;
  j.leader = rng.Between(0, kSeats - 1);
  j.handInGame = 1;
  j.started = 1700000000;
  const Deal deal = DealCards(rng);
  for (int s = 0; s < kSeats; ++s) {
    JournalSeat& seat = j.seats[s];
    seat.bot = s % 2 == 1;
    seat.account = seat.bot ? BotAccount(s, 10000) : NewAccount("p" + std::to_string(s), 10000);
    seat.account.nickname = "名字|'; --";  // text the store must keep as it is
    seat.token = static_cast<uint16_t>(1000 + s);
    seat.keyNonce = seat.bot ? "" : "nonce" + std::to_string(s);
    seat.gameScore = (s - 2) * 300;
    seat.dealt = deal[s];
  }
  return j;
}

// Plays the hand to its end with a mix of bot plays, passes and time-outs,
// and returns its journal entries and the hand as it stood after each.
void PlayOut(const HandJournal& j, RandomSource& rng, std::vector<JournalEntry>* entries,
             std::vector<std::string>* states) {
  Deal deal;
  for (int s = 0; s < kSeats; ++s) deal[s] = j.seats[s].dealt;
  Hand live(deal, j.leader);
  states->push_back(Describe(live));
  uint8_t automatic = 0;
  while (!live.over()) {
    const int seat = live.turn();
    JournalEntry e;
    e.seq = static_cast<int64_t>(entries->size()) + 1;
    if (rng.Between(0, 9) == 0 && !(automatic & (1 << seat))) {
      automatic |= static_cast<uint8_t>(1 << seat);  // the seat walks away
      e.seat = seat;
      e.kind = JournalEntry::Kind::kAutomatic;
    } else {
      Action a;
      const Cards choice = ChooseBotPlay(live.cards(seat), live.last());
      if (rng.Between(0, 3) == 0) {
        a = live.TimeOut();
      } else if (choice.empty()) {
        ASSERT_EQ(live.Pass(seat, &a), Refusal::kNone);
      } else {
        ASSERT_EQ(live.Play(seat, choice, &a), Refusal::kNone);
      }
      e.seat = a.actor;
      e.kind = a.cards.empty() ? JournalEntry::Kind::kPass : JournalEntry::Kind::kPlay;
      e.cards = a.cards;
    }
    e.automatic = automatic;
    e.deadlineMs = live.over() ? 0 : 1700000000000 + e.seq * 1000;
    entries->push_back(e);
    states->push_back(Describe(live));
  }
}

class JournalTest : public testing::OpenedStoreTest {
 protected:
  // The one hand `server` has journaled, replayed.
  std::optional<ReplayedHand> Restore(const std::string& server, HandJournal* read) {
    auto hands = store->JournaledHands(server);
    EXPECT_TRUE(hands);
    EXPECT_EQ(hands ? hands->size() : 0u, 1u);
    if (!hands || hands->size() != 1) return std::nullopt;
    *read = (*hands)[0];
    std::string error;
    auto replayed = Replay(*read, &error);
    EXPECT_TRUE(replayed) << error;
    return replayed;
  }
};

TEST_P(JournalTest, AHandCutAfterAnyWriteResumesFromExactlyThatPoint) {
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomSource rng = RandomSource::Seeded(seed);
    const std::string id = "run-h" + std::to_string(seed);
    const HandJournal dealt = NewJournal(id, "north", rng);
    std::vector<JournalEntry> entries;
    std::vector<std::string> states;
    PlayOut(dealt, rng, &entries, &states);
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(store->JournalDeal(dealt), StoreResult::Applied);
    // Cut after write k: the deal and the first k entries are in the store.
    for (std::size_t k = 0; k <= entries.size(); ++k) {
      SCOPED_TRACE("cut after entry " + std::to_string(k));
      HandJournal read;
      auto replayed = Restore("north", &read);
      ASSERT_TRUE(replayed);
      EXPECT_EQ(Describe(replayed->hand), states[k]);
      EXPECT_EQ(replayed->automatic, k ? entries[k - 1].automatic : 0);
      EXPECT_EQ(read.number, dealt.number);
      for (int s = 0; s < kSeats; ++s) {
        EXPECT_EQ(read.seats[s].account.nickname, dealt.seats[s].account.nickname);
        EXPECT_EQ(read.seats[s].token, dealt.seats[s].token);
        EXPECT_EQ(read.seats[s].keyNonce, dealt.seats[s].keyNonce);
        EXPECT_EQ(read.seats[s].gameScore, dealt.seats[s].gameScore);
      }
      if (k < entries.size()) {
        ASSERT_EQ(store->AppendJournal(id, entries[k]), StoreResult::Applied);
      }
    }
    ASSERT_EQ(store->EndJournal(id), StoreResult::Applied);
    EXPECT_TRUE(store->JournaledHands("north")->empty());
  }
}

// The store worker repeats a write whose answer was lost with the
// connection: the repeat changes nothing.
TEST_P(JournalTest, RepeatedWritesChangeNothingAndEachServerSeesItsOwnHands) {
  RandomSource rng = RandomSource::Seeded(9);
  const HandJournal north = NewJournal("n-h1", "north", rng);
  const HandJournal south = NewJournal("s-h1", "south", rng);
  std::vector<JournalEntry> entries;
  std::vector<std::string> states;
  PlayOut(north, rng, &entries, &states);
  ASSERT_GE(entries.size(), 2u);
  for (int twice = 0; twice < 2; ++twice) {
    ASSERT_EQ(store->JournalDeal(north), StoreResult::Applied);
    ASSERT_EQ(store->AppendJournal(north.id, entries[0]), StoreResult::Applied);
  }
  ASSERT_EQ(store->JournalDeal(south), StoreResult::Applied);
  HandJournal read;
  auto replayed = Restore("north", &read);
  ASSERT_TRUE(replayed);
  EXPECT_EQ(read.entries.size(), 1u);
  EXPECT_EQ(Describe(replayed->hand), states[1]);
  EXPECT_EQ(store->JournaledHands("south")->size(), 1u);
  EXPECT_TRUE(store->JournaledHands("east")->empty());
}

TEST_P(JournalTest, AJournalThatDoesNotFitItsDealIsNotBelieved) {
  RandomSource rng = RandomSource::Seeded(11);
  const HandJournal dealt = NewJournal("x-h1", "north", rng);
  struct Case {
    const char* why;
    JournalEntry entry;
  } cases[] = {
      {"a seat out of turn",
       {1, (dealt.leader + 1) % kSeats, JournalEntry::Kind::kPlay,
        Cards{dealt.seats[(dealt.leader + 1) % kSeats].dealt[0]}, 0, 0}},
      {"a card the seat does not hold",
       {1, dealt.leader, JournalEntry::Kind::kPlay,
        Cards{dealt.seats[(dealt.leader + 1) % kSeats].dealt[0]}, 0, 0}},
      {"a pass when leading", {1, dealt.leader, JournalEntry::Kind::kPass, {}, 0, 0}},
      {"a gap in the sequence", {2, dealt.leader, JournalEntry::Kind::kAutomatic, {}, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    HandJournal j = dealt;
    j.entries = {c.entry};
    std::string error;
    EXPECT_FALSE(Replay(j, &error));
    EXPECT_FALSE(error.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Sqlite, JournalTest, ::testing::Values("Sqlite"));
INSTANTIATE_TEST_SUITE_P(Postgres, JournalTest, ::testing::Values("Postgres"));

}  // namespace
}  // namespace vorlan::server
