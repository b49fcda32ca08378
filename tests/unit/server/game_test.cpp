// Whole games over loopback: six scripted clients play three hands against
// the real server, and every frame they receive is checked.
#include <gtest/gtest.h>

#include "harness.h"
#include "table_model.h"

namespace vorlan::server::testing {
namespace {

ServerOptions GameOptions() {
  ServerOptions o = TestOptions();
  o.stake = 100;
  o.startGold = 2000;
  o.minGold = 1900;  // every loser of a game drops below this
  o.fee = 10;
  o.turnSeconds = 25;
  o.timeouts = 2;
  o.adUrl = "http://127.0.0.1/ad";
  o.room = "和平区";
  return o;
}

TEST(Game, ThreeHandsBetweenSixClientsThenRemovalAndTheStoreKeepsTheResult) {
  const ServerOptions o = GameOptions();
  auto server = std::make_unique<ServerFixture>(o);
  ScriptedTable table(o, server->port(), "p");
  table.SeatEveryone();
  ASSERT_FALSE(HasFailure());

  // Chat goes to everyone with the sender's seat: typed and canned alike.
  table.player(2).client->Send(ChatFrame(2, "\xC4\xE3\xBA\xC3"));  // 你好
  const ChatMsg typed = DecodeChat(table.ReceiveAll(MsgType::Chat));
  EXPECT_EQ(typed.seatBit, 4);
  EXPECT_EQ(typed.canned, 0);
  EXPECT_EQ(typed.text, "你好");
  ChatMsg canned;
  canned.canned = 1;
  canned.clip = {1, 1, 1, 1, 0, 1, 5};
  table.player(3).client->Send(EncodeChat(canned));
  const ChatMsg phrase = DecodeChat(table.ReceiveAll(MsgType::Chat));
  EXPECT_EQ(phrase.seatBit, 8);
  EXPECT_EQ(phrase.canned, 1);
  EXPECT_EQ(phrase.clip, canned.clip);

  for (int hand = 0; hand < 3; ++hand) {
    SCOPED_TRACE("hand " + std::to_string(hand + 1));
    table.ReadyAndDeal();
    table.PlayHandToEnd();
    ASSERT_FALSE(HasFatalFailure());
  }

  // Players below the minimum are put out; the others hear who left.
  uint8_t removed = 0, changeRoom = 0;
  for (int s = 0; s < kSeats; ++s) {
    if (table.player(s).gold < o.minGold) {
      removed |= static_cast<uint8_t>(1 << s);
      if (table.player(s).gold > 0) changeRoom |= static_cast<uint8_t>(1 << s);
    }
  }
  ASSERT_NE(removed, 0) << "a game always has a loser";
  const RemovalMsg removal = DecodeRemoval(table.ReceiveAll(MsgType::TableNotice));
  EXPECT_EQ(removal.kind, 3);
  EXPECT_EQ(removal.removedBits, removed);
  EXPECT_EQ(removal.changeRoomBits, changeRoom);
  for (int s = 0; s < kSeats; ++s) {
    if (removed & (1 << s)) {
      EXPECT_TRUE(table.player(s).client->ClosedWithin(Ms(2000))) << "seat " << s;
      continue;
    }
    for (int gone = 0; gone < kSeats; ++gone) {
      if (!(removed & (1 << gone))) continue;
      Frame left = table.Receive(s, MsgType::UserLeft);
      EXPECT_EQ(DecodeUserLeft(left).account, table.player(gone).account);
    }
    EXPECT_TRUE(table.player(s).client->Quiet(Ms(100)));
  }

  // Gold, points and counters are in the store, and a restart keeps them.
  const auto dir = server->dir();
  server->Stop();
  {
    std::string error;
    auto store = PlayerStore::Open((dir / "players.db").string(), &error);
    ASSERT_TRUE(store) << error;
    for (int s = 0; s < kSeats; ++s) {
      auto a = store->Find(table.player(s).account);
      ASSERT_TRUE(a);
      EXPECT_EQ(a->gold, table.player(s).gold) << "seat " << s;
      EXPECT_EQ(a->logins, 1u);
      EXPECT_EQ(a->wins + a->losses, 1u);
      EXPECT_EQ(a->wins == 1, (removed & (1 << s)) == 0) << "only losers were put out";
    }
  }
  int winner = 0;
  while (removed & (1 << winner)) ++winner;
  ServerFixture again(o, dir);
  TestClient c(again.port());
  c.Send(TestClient::LoginFrame(table.player(winner).account));
  ASSERT_TRUE(c.Next());  // login reply
  ASSERT_TRUE(c.Next());  // table status
  auto info = c.Next();
  ASSERT_TRUE(info);
  ASSERT_TRUE(IsType(*info, MsgType::UserInfo));
  const UserInfoMsg record = DecodeUserInfo(*info);
  EXPECT_EQ(AmountAsDouble(record.gold), static_cast<double>(table.player(winner).gold));
  EXPECT_EQ(record.logins, 2u) << "second login";
  EXPECT_EQ(record.wins, 1u) << "one game won";
  EXPECT_GT(AmountAsDouble(record.points), 0.0) << "points from the won game";
}

}  // namespace
}  // namespace vorlan::server::testing
