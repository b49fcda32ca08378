// The treasure boxes end to end: the real client with the reference plug-in,
// vorlan-server with bots (every seat wins an item), a whole game played as
// a quick player would, then the box opening after its last hand.
//
// With VORLAN_E2E_SHOTS set to a folder, the table is saved there as PNG at
// the box choice and while the prize panel counts.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <set>

#include "harness.h"
#include "protocol/game.h"
#include "protocol/messages.h"

namespace vorlan::e2e {
namespace {

constexpr int kHandsPerGame = 3;

struct WidgetView {
  bool visible = false, enabled = false, supplied = false;
  int picture = 0;
};

class PrizeBoxes : public ServerTableTest {
 protected:
  void StartGame() {
    propSwitch = "1";
    // The server waits for everybody's ready between hands (the test clicks
    // continue at once), so no deal comes into the box opening.
    Start({"--bot-delay-ms", "50", "--ready-seconds", "30", "--turn-seconds", "8", "--item-chance",
           "100"});
    for (int i = 0; i < 100 && own < 0; ++i) {
      if (auto s = control->State(); s && s->own != 0) own = SeatOf(static_cast<uint8_t>(s->own));
      std::this_thread::sleep_for(100ms);
    }
    ASSERT_GE(own, 0) << ReadFile(base + "/client.err");
  }

  int ResultsToClient() {
    int n = 0;
    for (const Relay::Seen& s : relay->Frames()) n += s.toClient && IsType(s.frame, MsgType::HandResult);
    return n;
  }

  // Takes the user's turns as a quick player, and says ready as soon as a
  // hand is over, until the game's last results have reached the client.
  void PlayTheGame() {
    const auto end = Clock::now() + 150s;
    auto lastReadyClick = Clock::now() - 1s;
    for (int results = 0; results < kSeats * kHandsPerGame && Clock::now() < end;
         results = ResultsToClient()) {
      // One ready before each hand; a click that came too early is repeated.
      if (results % kSeats == 0 && ReadiesSent() <= results / kSeats &&
          Clock::now() - lastReadyClick > 500ms) {
        control->Ask("click AnNiu 2 left");
        lastReadyClick = Clock::now();
      }
      auto s = control->State();
      ASSERT_TRUE(s) << "no state from the client: " << ReadFile(base + "/client.err");
      if (s->canAct && s->turnOpen) TakeQuickTurn(*control);
      std::this_thread::sleep_for(30ms);
    }
    ASSERT_EQ(ResultsToClient(), kSeats * kHandsPerGame) << ReadFile(base + "/server.err");
  }

  int ReadiesSent() {
    int n = 0;
    for (const Relay::Seen& s : relay->Frames()) {
      n += !s.toClient && IsType(s.frame, MsgType::TableNotice) && NoticeKindOf(s.frame) == notice::kReady;
    }
    return n;
  }

  WidgetView Box(int index) {
    std::istringstream in(control->Ask("widget Table ImgProp " + std::to_string(index)));
    WidgetView w;
    in >> w.visible >> w.enabled >> w.picture >> w.supplied;
    return w;
  }

  bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit, int everyMs = 50) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(everyMs));
    }
    return done();
  }

  // The board holds the game's last hand: only a game's end says "本局".
  bool GameSettled() {
    return control->Ask("visible Score") == "1" &&
           control->Ask("lines Score State 0").find("本局") != std::string::npos;
  }

  void Shot(const std::string& name) {
    const char* dir = std::getenv("VORLAN_E2E_SHOTS");
    if (!dir || !*dir) return;
    EXPECT_EQ(control->Ask("grab Table " + std::string(dir) + "/" + name), "ok");
  }

  // What the server sent for seat `own`, by message.
  int64_t OwnPrizeGold() {
    for (const Relay::Seen& s : relay->Frames()) {
      if (s.toClient && IsType(s.frame, MsgType::PropScore)) {
        return DecodePrizes(s.frame).gold[own];
      }
    }
    return -1;
  }
  int64_t OwnGameScore() {
    int64_t score = 0;
    for (const Relay::Seen& s : relay->Frames()) {
      if (!s.toClient || !IsType(s.frame, MsgType::HandResult)) continue;
      const HandResultMsg r = DecodeHandResult(s.frame);
      if (SeatOf(r.seatBit) != own) continue;
      const auto amount = static_cast<int64_t>(r.gameScore);
      score = r.gameSign == result::kPositive ? amount : -amount;
    }
    return score;
  }
  int64_t OwnGoldChanges() {
    int64_t sum = 0;
    for (const Relay::Seen& s : relay->Frames()) {
      if (s.toClient && IsType(s.frame, MsgType::OwnGoldChange)) {
        const GoldChangeMsg change = DecodeGoldChange(s.frame);
        const auto amount = static_cast<int64_t>(change.amount);
        sum += change.negative ? -amount : amount;
      }
    }
    return sum;
  }

  // The account's gold and items in the server's player store.
  std::pair<int64_t, int64_t> Stored(const std::string& account) {
    sqlite3* db = nullptr;
    std::pair<int64_t, int64_t> out{-1, -1};
    if (sqlite3_open_v2((base + "/players.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      sqlite3_close(db);
      return out;
    }
    sqlite3_busy_timeout(db, 2000);
    auto one = [&](const char* sql) -> int64_t {
      sqlite3_stmt* st = nullptr;
      int64_t v = -1;
      if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, account.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) v = sqlite3_column_int64(st, 0);
      }
      sqlite3_finalize(st);
      return v;
    };
    out = {one("SELECT gold FROM accounts WHERE name = ?1"),
           one("SELECT COALESCE(SUM(count), 0) FROM items WHERE account = ?1")};
    sqlite3_close(db);
    return out;
  }

  int own = -1;
};

TEST_F(PrizeBoxes, AWinnerPicksABoxSeesThePrizeCountAndTheStoreGainsItOnce) {
  StartGame();
  const auto before = Stored("alice");
  ASSERT_GE(before.first, 0) << "alice is not in the store";
  PlayTheGame();

  // Five closed boxes, drawn from the plug-in's picture, and the countdown.
  ASSERT_TRUE(WaitFor([&] { return Box(4).visible; }, 15s)) << ReadFile(base + "/client.err");
  for (int i = 0; i < 5; ++i) {
    const WidgetView box = Box(i);
    EXPECT_TRUE(box.visible && box.enabled && box.supplied) << "box " << i;
  }
  EXPECT_FALSE(Box(5).visible);
  EXPECT_NE(control->Ask("caption Table LbProp 0").find("请选择一个宝箱打开"), std::string::npos);
  Shot("box-choice.png");

  ASSERT_EQ(control->Ask("click ImgProp 2 left"), "ok");
  EXPECT_NE(control->Ask("click ImgProp 3 left"), "ok") << "a second box opened";

  // The panel counts the prize up, then the board shows the prize lines.
  std::set<std::string> panels;
  bool shot = false;
  ASSERT_TRUE(WaitFor(
      [&] {
        const std::string panel = control->Ask("caption Table LbProp 0");
        if (panel.find("金币") != std::string::npos) {
          panels.insert(panel);
          // Half way through the count.
          if (!shot && panels.size() == 8) {
            Shot("prize-panel.png");
            shot = true;
          }
        }
        return GameSettled();
      },
      15s, 20))
      << ReadFile(base + "/client.err");
  const int64_t prize = OwnPrizeGold();
  ASSERT_GE(prize, 0) << "no prizes came";
  // Somebody always wins the game, so the panel has gold to count.
  EXPECT_GE(panels.size(), 2u) << "the gold was not counted up";
  const std::string board = control->Ask("lines Score State 0");
  EXPECT_NE(board.find("获得道具："), std::string::npos) << board;
  if (prize > 0) {
    EXPECT_NE(board.find("宝箱奖励：" + std::to_string(prize) + "金币"), std::string::npos) << board;
  }

  // The store: the game's gold, the fee and the prize, once; and the item.
  const auto after = Stored("alice");
  EXPECT_EQ(after.first - before.first, OwnGameScore() + OwnGoldChanges() + prize);
  EXPECT_EQ(after.second, before.second + 1);
}

TEST_F(PrizeBoxes, AUserWhoWonNothingWatchesTheOthersBoxesOpen) {
  StartGame();
  // The user's prizes are taken out on the way, as if it had won nothing.
  const int seat = own;
  relay->MutateToClient([seat](Frame& f) {
    if (!IsType(f, MsgType::PropScore)) return;
    PrizesMsg prizes = DecodePrizes(f);
    prizes.gold[seat] = 0;
    prizes.item[seat] = 0;
    prizes.itemName[seat].clear();
    const uint16_t token = ReadBE16(f, kTokenOffset);
    f = EncodePrizes(prizes);
    WriteBE16(f, kTokenOffset, token);
  });
  PlayTheGame();

  // Five boxes for each of the five others, none for the user to click.
  ASSERT_TRUE(WaitFor([&] { return Box(24).visible; }, 15s)) << ReadFile(base + "/client.err");
  const int closed = Box(0).picture;
  for (int i = 0; i < 25; ++i) EXPECT_FALSE(Box(i).enabled) << "box " << i;
  EXPECT_NE(control->Ask("caption Table LbProp 0").find("请等待其他玩家打开宝箱"), std::string::npos);
  EXPECT_NE(control->Ask("click ImgProp 0 left"), "ok");

  // At two seconds left they open by themselves and the board follows.
  ASSERT_TRUE(WaitFor([&] { return GameSettled(); }, 20s))
      << ReadFile(base + "/client.err");
  // What stays is one opened box, the prize, at each of the five seats.
  int prizes = 0;
  for (int i = 0; i < 25; ++i) {
    const WidgetView box = Box(i);
    if (!box.visible) continue;
    ++prizes;
    EXPECT_TRUE(box.supplied && box.picture != closed) << "box " << i << " is not open";
  }
  EXPECT_EQ(prizes, 5);
  EXPECT_NE(control->Ask("lines Talk Text1 0").find("获得道具："), std::string::npos)
      << "the results did not reach the chat";
}

}  // namespace
}  // namespace vorlan::e2e
