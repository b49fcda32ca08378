// The prop store's server side over a real player store.
#include <gtest/gtest.h>

#include <filesystem>

#include "protocol/messages.h"
#include "server/profile.h"
#include "server/prop_shop.h"

namespace vorlan::server {
namespace {

// Each test gets its own store file, named by the process id, that holds only alice with 1000
// gold.
class PropShopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = std::filesystem::temp_directory_path() /
           ("vorlan-shop-" + std::to_string(::getpid()) + ".db");
    // Removing before opening as well means a file left by an earlier run with the same process id
    // cannot carry over.
    Remove();
    std::string error;
    store = PlayerStore::Open(path.string(), &error);
    ASSERT_TRUE(store) << error;
    alice = NewAccount("alice", 1000);
    ASSERT_TRUE(store->Create(alice));
  }
  void TearDown() override {
    store.reset();
    Remove();
  }
  void Remove() {
    // The -wal and -shm side files are removed along with the database itself.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
  }
  static Frame Request(uint16_t code, uint8_t item = 0) { return EncodeStoreRequest({code, item}); }
  // Entry `i` of a reply: number, owned, price, name.
  static std::tuple<int, int, uint32_t, std::string> Entry(const Frame& f, std::size_t i) {
    const StoreReplyMsg reply = DecodeStoreReply(f);
    // An index past the entries gives a default tuple, so a missing entry fails the comparison
    // instead of reading out of range.
    if (i >= reply.entries.size()) return {};
    const StoreEntryMsg& e = reply.entries[i];
    return {e.id, e.owned, e.price, e.name};
  }

  std::filesystem::path path;
  std::unique_ptr<PlayerStore> store;
  Account alice;
};

TEST_F(PropShopTest, TheListingNamesEveryItemWithItsPrice) {
  auto answer = AnswerShopRequest(*store, alice, Request(prop_store::kList), "list-1");
  ASSERT_TRUE(answer);
  const Frame& f = answer->reply;
  EXPECT_TRUE(IsType(f, MsgType::PropMessage));
  const StoreReplyMsg reply = DecodeStoreReply(f);
  EXPECT_EQ(reply.code, prop_store::kList);
  EXPECT_EQ(reply.status, StoreStatus::kOk);
  EXPECT_EQ(reply.gold, 1000u);
  // Three items are listed, and the first is number 1 at 100 gold, not owned.
  ASSERT_EQ(reply.entries.size(), 3u);
  EXPECT_EQ(Entry(f, 0), std::make_tuple(1, 0, 100u, std::string("小喇叭")));
  EXPECT_EQ(answer->spent, 0);
}

TEST_F(PropShopTest, BuyingTakesTheGoldOnceAndKeepsTheItem) {
  auto answer = AnswerShopRequest(*store, alice, Request(prop_store::kBuy, 2), "buy-1");
  ASSERT_TRUE(answer);
  EXPECT_EQ(DecodeStoreReply(answer->reply).status, StoreStatus::kOk);
  // Item 2 costs 800, so 1000 less 800 leaves 200, and the account passed in is updated in place
  // as well as the store.
  EXPECT_EQ(answer->spent, 800);
  EXPECT_EQ(alice.gold, 200);
  // Entry 1 of the reply is item 2, now owned once.
  EXPECT_EQ(std::get<1>(Entry(answer->reply, 1)), 1);
  // What was written survives the server.
  store.reset();
  std::string error;
  store = PlayerStore::Open(path.string(), &error);
  ASSERT_TRUE(store) << error;
  EXPECT_EQ(store->Find("alice")->gold, 200);
  EXPECT_EQ(store->Items("alice"), (std::map<int, int>{{2, 1}}));
}

TEST_F(PropShopTest, RefusedPurchasesChangeNothing) {
  struct Case {
    const char* name;
    uint8_t item;
    StoreStatus status;
  } cases[] = {
      {"too dear", 3, StoreStatus::kNoGold},
      {"no such item", 9, StoreStatus::kNoSuchItem},
      {"item 0", 0, StoreStatus::kNoSuchItem},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto answer = AnswerShopRequest(*store, alice, Request(prop_store::kBuy, c.item), std::string("buy-") + c.name);
    ASSERT_TRUE(answer);
    EXPECT_EQ(DecodeStoreReply(answer->reply).status, c.status);
    // A refusal leaves the spent amount, the account passed in, the stored gold and the item list
    // all untouched.
    EXPECT_EQ(answer->spent, 0);
    EXPECT_EQ(alice.gold, 1000);
    EXPECT_EQ(store->Find("alice")->gold, 1000);
    EXPECT_TRUE(store->Items("alice").empty());
  }
}

// Winners (seats 0 and 3) get one to five stakes; the item chance alone
// decides items, for anyone.
TEST(PrizeDraw, GoldForWinnersAndItemsByTheirChance) {
  const std::array<int64_t, kSeats> scores{300, -100, 0, 200, -400, 0};
  struct Case {
    int itemPercent;
    int rolled;  // what every roll gives, up to its limit
    int64_t winnersGold;
    bool items;
  };
  for (const Case& c : {Case{25, 0, 100, true}, Case{25, 25, 500, false}, Case{0, 0, 100, false},
                        Case{100, 99, 500, true}}) {
    // The roll returns rolled capped at the limit asked: rolled 0 gives winners one stake of 100,
    // and 25, above the gold roll's limit, gives five stakes (500); for items, a roll of 0 under
    // 25 percent gives one to every seat, 25 gives none, 0 percent gives none, and 99 under 100
    // gives one.
    const auto prizes = DrawPrizes(scores, 100, c.itemPercent, [&](int upTo) { return std::min(c.rolled, upTo); });
    for (int s = 0; s < kSeats; ++s) {
      // Only positive scores win gold, so the losers and the zero scores get none.
      const bool winner = scores[s] > 0;
      EXPECT_EQ(prizes[s].gold, winner ? c.winnersGold : 0) << c.itemPercent << "/" << c.rolled << " seat " << s;
      EXPECT_EQ(prizes[s].item != 0, c.items) << c.itemPercent << "/" << c.rolled << " seat " << s;
    }
  }
}

TEST_F(PropShopTest, OtherPropRequestsAreNotTheStores) {
  // Codes the store does not handle give no answer at all.
  EXPECT_FALSE(AnswerShopRequest(*store, alice, Request(129), "other-1"));
  EXPECT_FALSE(AnswerShopRequest(*store, alice, Request(0), "other-2"));
}

}  // namespace
}  // namespace vorlan::server
