// Six real clients at one table, no bots, for a whole game of three hands;
// in the last hand the server is killed with cards in every hand and
// started again on the same address. Every client comes back to the same
// hand with the same cards, the game ends, and its gold is settled once.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <thread>

#include "six_clients.h"

namespace vorlan::e2e {
namespace {

// One number from the store: the first column of the first row.
int64_t Query(const std::string& db, const char* sql) {
  sqlite3* handle = nullptr;
  int64_t out = -1;
  if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(handle, sql, -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      out = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(handle);
  return out;
}

class RestartTable : public SixClientsTest {
 protected:
  void StartServer(uint16_t port, const std::string& log) {
    SixClientsTest::StartServer(
        {"--turn-seconds", "10", "--ready-seconds", "1", "--name", "six"}, port, log);
  }
  bool Accepted(ClientSeat& s) {
    for (const Relay::Seen& f : s.relay->Frames()) {
      if (f.toClient && f.connection == 2 && IsType(f.frame, MsgType::ReconnectReply))
        return DecodeReconnectReply(f.frame).accepted;
    }
    return false;
  }
};

TEST_F(RestartTable, SixClientsComeBackToTheSameHandAfterAKillAndTheGameSettlesOnce) {
  StartServer(0, "server");
  ASSERT_NE(serverPort, 0) << ReadFile(base + "/server.err");
  for (int i = 0; i < kClients; ++i) StartClient(i, "six");

  // `hold` stops the drivers taking turns, so the server is killed while it
  // waits for a player, its journal written.
  StartDrivers();
  const auto limit = Clock::now() + 300s;
  int turnsAtThirdHand = -1, turnsAtRestart = -1;
  while (seats[0]->results < 3 * kClients && Clock::now() < limit && !Troubled()) {
    if (turnsAtThirdHand < 0 && seats[0]->results >= 2 * kClients) turnsAtThirdHand = turns;
    if (turnsAtRestart < 0 && turnsAtThirdHand >= 0 && turns >= turnsAtThirdHand + 6) {
      hold = true;
      std::this_thread::sleep_for(500ms);
      kill(server->pid(), SIGKILL);
      if (!server->Wait(10s)) {
        ADD_FAILURE() << "the killed server did not end";
        break;
      }
      StartServer(serverPort, "server2");
      turnsAtRestart = turns;
      hold = false;
    }
    std::this_thread::sleep_for(100ms);
  }
  StopDrivers();
  ExpectNoTrouble();
  ASSERT_GE(turnsAtRestart, 0) << "the third hand never came";
  EXPECT_EQ(seats[0]->results.load(), 3 * kClients) << "the game did not end";
  for (int i = 0; i < kClients; ++i)
    EXPECT_TRUE(Accepted(*seats[i])) << "client " << i << " came back";
  EXPECT_GT(turns - turnsAtRestart, 0) << "turns after the restart";
  EXPECT_EQ(desyncs.load(), 0) << "clients whose cards differed from the server's at their turn";
  EXPECT_NE(ReadFile(base + "/server2.err").find("resumed hand"), std::string::npos);

  // One game, settled once, every account's gold the sum of its ledger.
  server.reset();
  const std::string db = base + "/players.db";
  EXPECT_EQ(Query(db, "SELECT COUNT(*) FROM settlements WHERE kind = 'game'"), 1);
  EXPECT_EQ(Query(db,
                  "SELECT COUNT(*) FROM accounts a WHERE a.gold <> (SELECT SUM(gold) FROM ledger l"
                  " WHERE l.account = a.name)"),
            0);
  EXPECT_EQ(Query(db, "SELECT COUNT(*) FROM hands"), 0) << "no hand left in the journal";
}

}  // namespace
}  // namespace vorlan::e2e
