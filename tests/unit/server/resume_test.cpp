// Hands that survive a restart of the server: the new run finds the hands
// the old one journaled, its players come back with their reconnect
// requests, and the hand plays out and settles once.
#include <gtest/gtest.h>

#include <thread>

#include "harness.h"
#include "server/hand_journal.h"
#include "server/player_store.h"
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
  // Same hand number, tokens and keys: accepted, and nothing was missed.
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
