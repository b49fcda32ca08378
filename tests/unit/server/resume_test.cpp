// Hands that survive a restart of the server: the new run finds the hands
// the old one journaled, its players come back with their reconnect
// requests, and the hand plays out and settles once.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "harness.h"
#include "server/hand_journal.h"
#include "server/player_store.h"
#include "server/profile.h"
#include "server/table.h"
#include "server/wire.h"
#include "table_model.h"

namespace vorlan::server::testing {
namespace {

ServerOptions NamedOptions() {
  ServerOptions o = TestOptions();
  o.serverName = "north";
  return o;
}

// Plays `actions` turns of the running hand.
void PlaySome(ScriptedTable& table, int actions) {
  for (int i = 0; i < actions && !table.handOver(); ++i) table.Act(table.ChooseFor(table.turn()));
}

TEST(Resume, AHandGoesOnAfterARestartWithTheSameCardsAndItsGameSettlesOnce) {
  TempDir dir;
  const ServerOptions o = NamedOptions();
  auto server = std::make_unique<ServerFixture>(o, dir.path);
  ScriptedTable table(o, server->port(), "j");
  table.SeatEveryone();
  for (int hand = 0; hand < 2; ++hand) {
    table.ReadyAndDeal();
    table.PlayHandToEnd();
  }
  table.ReadyAndDeal();
  PlaySome(table, 5);
  ASSERT_FALSE(::testing::Test::HasFailure());

  server->Stop();
  server = std::make_unique<ServerFixture>(o, dir.path);
  table.ServerRestarted(server->port());
  // Same hand number, tokens and keys: accepted, and the last report again.
  for (int s = 0; s < kSeats; ++s) table.Reconnect(s);
  // The model checks every report against the cards each client holds.
  table.PlayHandToEnd();
  ASSERT_EQ(table.handsPlayed(), 3);
  server->Stop();

  std::string error;
  auto store = PlayerStore::Open(server->dbPath(), &error);
  ASSERT_TRUE(store) << error;
  for (int s = 0; s < kSeats; ++s) {
    EXPECT_EQ(store->Find(table.player(s).account)->gold, table.goldAfterGame()[s]) << "seat " << s;
  }
  EXPECT_TRUE(store->Audit().empty());
  EXPECT_TRUE(store->JournaledHands("north")->empty()) << "the finished hand's journal is gone";
}

// Holds the store's thread until released: the writes queued meanwhile
// are not stored.
class StalledStore {
 public:
  explicit StalledStore(StoreWorker& store) {
    store.Submit([go = go_.get_future().share()](PlayerStore&) {
      go.wait();
      return true;
    });
  }
  ~StalledStore() { Release(); }
  void Release() {
    if (!released_) go_.set_value();
    released_ = true;
  }

 private:
  std::promise<void> go_;
  bool released_ = false;
};

TEST(WriteAhead, APlayGoesOutOnceStoredAndAStalledStoreHoldsPlayOnlyAMoment) {
  TempDir dir;
  const ServerOptions o = NamedOptions();
  ServerFixture server(o, dir.path);
  ScriptedTable table(o, server.port(), "h");
  table.SeatEveryone();
  table.ReadyAndDeal();

  // A report no restart would find never reaches anyone.
  StalledStore stall(server.store());
  const int actor = table.turn();
  const Cards play = table.ChooseFor(actor);
  table.player(actor).client->Send(play.empty() ? PassFrame(actor) : PlayFrame(actor, play));
  EXPECT_TRUE(table.player((actor + 1) % kSeats).client->Quiet(Ms(200)))
      << "reported before its journal row was stored";
  stall.Release();
  table.ExpectReportOf(play);

  // A store that stays stalled past a moment no longer holds the table up.
  StalledStore longer(server.store());
  table.Act(table.ChooseFor(table.turn()));
  longer.Release();
  PlaySome(table, 3);
}

TEST(Resume, APlayerWhoDoesNotComeBackIsPlayedForAfterTheWait) {
  TempDir dir;
  ServerOptions o = NamedOptions();
  o.resumeWaitSeconds = 1;
  auto server = std::make_unique<ServerFixture>(o, dir.path);
  ScriptedTable table(o, server->port(), "w");
  table.SeatEveryone();
  table.ReadyAndDeal();
  PlaySome(table, 3);
  server->Stop();
  server = std::make_unique<ServerFixture>(o, dir.path);
  table.ServerRestarted(server->port());
  const int away = (table.turn() + 1) % kSeats;
  for (int s = 0; s < kSeats; ++s) {
    if (s != away) table.Reconnect(s);
  }
  // The absent seat is played by the server, as a player gone for good.
  table.PlayHandToEnd();
}

TEST(Resume, WithoutTheJournalARestartEndsTheHand) {
  TempDir dir;
  ServerOptions o = NamedOptions();
  o.journal = false;
  auto server = std::make_unique<ServerFixture>(o, dir.path);
  ScriptedTable table(o, server->port(), "n");
  table.SeatEveryone();
  table.ReadyAndDeal();
  PlaySome(table, 2);
  server->Stop();
  server = std::make_unique<ServerFixture>(o, dir.path);
  TestClient c(server->port());
  c.Send(table.ReconnectFrame(0));
  auto reply = c.Next();
  ASSERT_TRUE(reply);
  EXPECT_FALSE(DecodeReconnectReply(*reply).accepted);
}

// The journal of a hand that ends a game, every action written and the end
// not: the old run may or may not have made the game's settlement.
HandJournal FinishedHandJournal(PlayerStore& store) {
  RandomSource rng = RandomSource::Seeded(77);
  HandJournal j;
  j.id = "oldrun-h9";
  j.server = "north";
  j.number = 4242;
  j.leader = 2;
  j.handInGame = Table::kHandsPerGame - 1;
  const Deal deal = DealCards(rng);
  for (int s = 0; s < kSeats; ++s) {
    JournalSeat& seat = j.seats[s];
    seat.account = NewAccount("f" + std::to_string(s), 10000);
    store.Create(seat.account);
    seat.token = static_cast<uint16_t>(500 + s);
    seat.keyNonce = "n" + std::to_string(s);
    seat.gameScore = (s % 2 ? 1 : -1) * 300;
    seat.dealt = deal[s];
  }
  Hand hand(deal, j.leader);
  while (!hand.over()) {
    Action a;
    const Cards play = ChooseBotPlay(hand.cards(hand.turn()), hand.last());
    if (play.empty())
      hand.Pass(hand.turn(), &a);
    else
      hand.Play(hand.turn(), play, &a);
    j.entries.push_back({static_cast<int64_t>(j.entries.size()) + 1, a.actor,
                         a.cards.empty() ? JournalEntry::Kind::kPass : JournalEntry::Kind::kPlay,
                         a.cards, 0, 0});
  }
  return j;
}

TEST(Resume, AHandThatEndedBeforeItsEndWasJournaledSettlesOnceWhateverTheOldRunWrote) {
  TempDir dir;
  const std::string db = (dir.path / "players.db").string();
  std::string error;
  HandJournal journal;
  auto write = [&] {
    auto store = PlayerStore::Open(db, &error);
    ASSERT_TRUE(store) << error;
    journal = FinishedHandJournal(*store);
    ASSERT_EQ(store->JournalDeal(journal), StoreResult::Applied);
    for (const JournalEntry& e : journal.entries) store->AppendJournal(journal.id, e);
  };
  // Each run finishes the hand at start and settles the game.
  auto runAndRead = [&] {
    { ServerFixture server(NamedOptions(), dir.path); }
    auto store = PlayerStore::Open(db, &error);
    std::vector<int64_t> gold;
    for (const JournalSeat& seat : journal.seats)
      gold.push_back(store->Find(seat.account.name)->gold);
    EXPECT_TRUE(store->JournaledHands("north")->empty());
    EXPECT_TRUE(store->Audit().empty());
    return gold;
  };
  write();
  const std::vector<int64_t> first = runAndRead();
  EXPECT_NE(first, std::vector<int64_t>(kSeats, 10000)) << "the game was settled";
  // The old run had made the settlement but died before the journal's end.
  write();
  EXPECT_EQ(runAndRead(), first) << "not settled twice";
  auto raw = OpenSqlite(db, &error);
  SqlResult r;
  ASSERT_EQ(raw->Run("SELECT COUNT(*) FROM ledger WHERE settlement = $1", {journal.id}, &r),
            SqlStatus::Ok);
  EXPECT_EQ(r.rows[0][0], std::to_string(kSeats));
}

TEST(ResumedTurn, APassedDeadlineGivesAFullTurnAndAComingOneIsKeptAtLeastTheWayBack) {
  struct Case {
    int64_t deadline, now, expected;
  } cases[] = {
      {1000, 5000, 20000},   // passed while the server was down
      {5000, 5000, 20000},   // runs out at the very moment
      {15000, 5000, 10000},  // ten seconds left: kept
      {6000, 5000, 4000},    // one second left: the way back takes longer
  };
  for (const Case& c : cases) EXPECT_EQ(ResumedTurnMs(c.deadline, c.now, 20000, 4000), c.expected);
}

}  // namespace
}  // namespace vorlan::server::testing
