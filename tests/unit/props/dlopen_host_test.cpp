// The host over real shared libraries found through dlopen: the reference
// plug-in's store, and files that must be refused with the table playing on.
#ifdef VORLAN_PROPS_PLUGIN

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "prop_fixture.h"
#include "protocol/messages.h"
#include "unit/settlement/settlement_fixture.h"

namespace vorlan::testing {
namespace {

class DlopenHostTest : public PropFixture {
 protected:
  void Use(const std::string& path) {
    host = MakeDlopenComponentHost(path);
    fp.platform.components = host.get();
  }
  void TearDown() override {
    PropFixture::TearDown();
    if (!scratch.empty()) std::filesystem::remove_all(scratch);
  }
  std::string Scratch() {
    scratch = std::filesystem::temp_directory_path() /
              ("vorlan-props-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(scratch);
    return scratch.string();
  }

  std::unique_ptr<ComponentHost> host;
  std::filesystem::path scratch;
};

// Each case names a library; "text" is a text file written by the test.
class DlopenRefusalTest : public DlopenHostTest,
                          public ::testing::WithParamInterface<const char*> {};

TEST_P(DlopenRefusalTest, LeavesPropsOffAndTheTablePlaying) {
  std::string path = GetParam();
  if (path == "text") {
    path = Scratch() + "/libvorlan-props.so";
    std::ofstream(path) << "not a library\n";
  } else if (path == "missing") {
    path = Scratch() + "/missing.so";
  }
  Use(path);
  Connect();
  SeatUser();
  EXPECT_EQ(State(), kPropStateOff);
  // The table goes on: the next player is seated as usual.
  Info(PlayerInfoFrame("bob", 16, 500));
  EXPECT_EQ(t().table.players[1].nickname, "玩家bob");
}

INSTANTIATE_TEST_SUITE_P(Libraries, DlopenRefusalTest,
                         ::testing::Values("text", VORLAN_WRONG_ABI_PLUGIN,
                                           VORLAN_MISSING_CALL_PLUGIN,
                                           "plugin/tools/libvorlan-props.so", "missing"));

Frame StoreReply(uint16_t code, StoreStatus status, uint64_t gold,
                 std::vector<std::tuple<uint8_t, uint32_t, std::string>> items) {
  StoreReplyMsg m;
  m.code = code;
  m.status = status;
  m.gold = gold;
  for (const auto& [id, price, name] : items) m.entries.push_back({id, 0, price, name});
  return EncodeStoreReply(m);
}

TEST_F(DlopenHostTest, TheReferencePluginListsAndBuysThroughTheServer) {
  Use(VORLAN_PROPS_PLUGIN);
  Connect();
  SeatUser();
  ASSERT_EQ(State(), kPropStateBoxes);  // its box geometry holds up
  fp.socket.ClearSent();

  // The bank opens the store: a listing request goes out.
  t().input.Mouse(t(), "Table", "Bank", 0, MouseEvent{MouseEvent::Kind::Press, MouseButton::Left});
  Tick(3);
  std::vector<Frame> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(IsType(sent[0], MsgType::PropRequest));
  EXPECT_EQ(DecodeStoreRequest(sent[0]).code, prop_store::kList);

  Receive(StoreReply(prop_store::kList, StoreStatus::kOk, 5000,
                     {{1, 100, "小喇叭"}, {2, 800, "双倍积分卡"}}));
  Tick(3);
  const Widget& store = t().window.w("LbProp");
  EXPECT_TRUE(store.visible);
  EXPECT_NE(store.caption.find("金币：5000"), std::string::npos);
  EXPECT_NE(store.caption.find("F3 双倍积分卡  800金币"), std::string::npos);

  // F3 buys the second item.
  fp.socket.ClearSent();
  t().input.Key(t(), "Table", KeyEvent{kKeyF1 + 2, "", false});
  Tick(3);
  sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(DecodeStoreRequest(sent[0]).code, prop_store::kBuy);
  EXPECT_EQ(DecodeStoreRequest(sent[0]).item, 2);
  Receive(StoreReply(prop_store::kBuy, StoreStatus::kOk, 4200,
                     {{1, 100, "小喇叭"}, {2, 800, "双倍积分卡"}}));
  Tick(3);
  EXPECT_EQ(TickerLineOf(t(), 1), "购买成功：双倍积分卡，剩余金币 4200");

  // Escape closes it again; the closing note goes by itself.
  t().input.Key(t(), "Table", KeyEvent{kKeyEscape, "", false});
  Tick(2);
  EXPECT_EQ(t().window.w("LbProp").caption, "道具仓库已关闭");
  Advance(500);
  EXPECT_FALSE(t().window.w("LbProp").visible);
}

// A plug-in that loads but answers everything with garbage: whatever it
// says is checked and dropped, and the table seats, settles and goes on.
TEST_F(DlopenHostTest, GarbageFromAPluginLeavesTheTablePlaying) {
  Use(VORLAN_GARBAGE_PLUGIN);
  Connect();
  for (int i = 0; i < 5; ++i) SeatUser();  // each retries a failed initialisation
  ASSERT_EQ(State(), kPropStateReady) << "it starts up, offering no boxes";
  for (int i = 0; i < 50; ++i) {
    t().input.Mouse(t(), "Table", "Bank", 0, MouseEvent{MouseEvent::Kind::Press, MouseButton::Left});
    t().input.Key(t(), "Table", KeyEvent{kKeyF1 + 1, "", false});
    Tick(2);
  }
  for (const Frame& f : Sent()) EXPECT_EQ(f.size(), kFrameSize);

  Receive(MakeFrame(MsgType::PropScore));
  for (int s = 0; s < kSeats; ++s) {
    Result r;
    r.seat = s;
    Receive(HandResult(r));
  }
  Advance(20000);
  EXPECT_TRUE(t().forms["Score"].visible) << "the hand was never settled";
  Info(PlayerInfoFrame("bob", 16, 500));
  EXPECT_EQ(t().table.players[1].nickname, "玩家bob");
}

TEST_F(DlopenHostTest, TheReferencePluginsPrizesOpenInBoxes) {
  Use(VORLAN_PROPS_PLUGIN);
  Connect();
  SeatUser();  // seat 3
  ASSERT_EQ(State(), kPropStateBoxes);
  PrizesMsg prizes;
  prizes.gold[3] = 200;
  prizes.item[3] = 1;
  prizes.itemName[3] = "小喇叭";
  Receive(EncodePrizes(prizes));
  for (int s = 0; s < kSeats; ++s) {
    Result r;
    r.seat = s;
    Receive(HandResult(r));
  }
  for (int i = 0; i < 20 && !t().props.treasureCountdownOn; ++i) Tick();
  ASSERT_TRUE(t().props.treasureCountdownOn);
  EXPECT_TRUE(t().window.w("ImgProp", 4).visible);
  EXPECT_EQ(t().window.w("ImgProp", 0).left, 337);
  const std::vector<uint8_t>* closed = t().ui.supplied.Find(t().props.boxes.closedPicture);
  ASSERT_NE(closed, nullptr);
  EXPECT_GT(closed->size(), 8u);
  EXPECT_NE(t().ui.supplied.Find(t().props.boxes.openedPicture), nullptr);
  EXPECT_EQ(t().window.w("ImgProp", 4).picture, t().props.boxes.closedPicture);
  t().input.Mouse(t(), "Table", "ImgProp", 1, MouseEvent{MouseEvent::Kind::Press, MouseButton::Left});
  Advance(3000);
  EXPECT_EQ(t().window.w("LbProp").caption, "玩家alice200金币\n获得道具：小喇叭");
  EXPECT_TRUE(t().forms["Score"].visible);
}

}  // namespace
}  // namespace vorlan::testing

#endif  // VORLAN_PROPS_PLUGIN
