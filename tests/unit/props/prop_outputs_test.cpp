// The plug-in's outputs: what each kind does, what is ignored, and the
// floating label's timing.
#include <gtest/gtest.h>

#include "prop_fixture.h"

namespace vorlan::testing {
namespace {

// Ready is reached in SetUp. Avatar mouse events and table keys are recorded so output kinds 3 to
// 5 can be checked, and frames sent during setup are cleared.
class PropOutputTest : public PropFixture {
 protected:
  void SetUp() override {
    PropFixture::SetUp();
    Ready();
    t().input.OnMouse("Table", "Tou", [this](Table&, int index, const MouseEvent& e) {
      avatar.push_back({index, e.kind});
    });
    t().input.OnKey("Table", [this](Table&, const KeyEvent& k) { keys.push_back(k.key); });
    fp.socket.ClearSent();
  }
  // Queued outputs are handed to the table by the fake when the next pump tick polls it.
  void Output(FakeOutput out) { plugin.outputs.push_back(std::move(out)); }
  FakeOutput Text(int64_t kind, std::string text) {
    FakeOutput o;
    o.kind = kind;
    o.text = std::move(text);
    return o;
  }
  // A kind 1 output. Its geometry is width, height, left and top. Its style holds the tick length,
  // the tick count, the font size, the colour and the alignment.
  FakeOutput Label(std::string text, std::vector<int32_t> style,
                   std::vector<int32_t> geometry = {200, 40, 300, 250}) {
    FakeOutput o = Text(1, std::move(text));
    o.geometry = std::move(geometry);
    o.style = std::move(style);
    return o;
  }
  const std::vector<std::string>& History() { return t().forms["Talk"].w("Text1").items; }

  std::vector<std::pair<int, MouseEvent::Kind>> avatar;
  std::vector<int> keys;
};

TEST_F(PropOutputTest, ChatLinesGoToTheHistoryAndTheTicker) {
  Output(Text(0, "你获得了一个道具"));
  Output(Text(0, ""));
  Tick();
  EXPECT_EQ(History(), std::vector<std::string>{"你获得了一个道具 "});
  EXPECT_EQ(TickerLineOf(t(), 1), "你获得了一个道具");
}

// 50 characters fill history lines of 44 and 6. The ticker keeps the first 45.
TEST_F(PropOutputTest, ALongChatLineIsWrappedAt44ColumnsAndCutAt45Characters) {
  Output(Text(0, std::string(50, 'a')));
  Tick();
  EXPECT_EQ(History(), (std::vector<std::string>{std::string(44, 'a') + " ", "aaaaaa "}));
  EXPECT_EQ(TickerLineOf(t(), 1), std::string(45, 'a'));
}

// A kind 2 frame is sent only when it is exactly kFrameSize bytes; the ones a byte short and a
// byte long are dropped.
TEST_F(PropOutputTest, AFrameOfFullSizeIsSentAndOthersAreNot) {
  FakeOutput good = Text(2, "");
  const Frame request = EncodeStoreRequest({prop_store::kBuy, 9});
  good.frame.assign(request.begin(), request.end());
  FakeOutput shortFrame = good;
  shortFrame.frame.resize(kFrameSize - 1);
  FakeOutput longFrame = good;
  longFrame.frame.resize(kFrameSize + 1);
  Output(shortFrame);
  Output(good);
  Output(longFrame);
  Tick(3);
  std::vector<Frame> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], request);
}

// Kind 3 presses avatar 1 to 5 and kind 5 moves over avatar 0 to 5. Kind 4 sends keys 1 to 255.
// The text must be a plain integer, so "2x", "" and "1e2" are ignored.
TEST_F(PropOutputTest, NumbersInRangeActAndOthersAreIgnored) {
  struct Case {
    int64_t kind;
    const char* text;
    bool acts;
  } cases[] = {
      {3, "1", true},  {3, "5", true},  {3, "0", false}, {3, "6", false}, {3, "x", false},
      {3, "2x", false}, {3, "", false}, {5, "0", true},  {5, "5", true},  {5, "6", false},
      {5, "-1", false}, {4, "113", true}, {4, "0", false}, {4, "256", false}, {4, "1e2", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " \"" + c.text + "\"");
    avatar.clear();
    keys.clear();
    Output(Text(c.kind, c.text));
    Tick();
    const std::size_t acted = c.kind == 4 ? keys.size() : avatar.size();
    EXPECT_EQ(acted, c.acts ? 1u : 0u);
    if (!c.acts) continue;
    if (c.kind == 4) {
      EXPECT_EQ(keys[0], 113);
    } else {
      const auto kind = c.kind == 3 ? MouseEvent::Kind::Press : MouseEvent::Kind::Move;
      EXPECT_EQ(avatar[0], std::make_pair(std::stoi(c.text), kind));
    }
  }
  // Key 113 is F2, which the table hands back to the plug-in.
  EXPECT_EQ(plugin.Last("SetKeyDown")->numbers, std::vector<int64_t>{113});
}

// Kind 6, kind -1 and a kind sent as text all do nothing. Each of the three is still fetched, so
// one bad output does not stop the others.
TEST_F(PropOutputTest, UnknownKindsAndGarbageKindsDoNothing) {
  Output(Text(6, "1"));
  Output(Text(-1, "x"));
  FakeOutput notANumber = Text(0, "不该出现");
  notANumber.kindTag = VP_TEXT;
  Output(notANumber);
  Tick();
  EXPECT_EQ(plugin.Count("GetSendBuff"), 3);
  EXPECT_TRUE(History().empty());
  EXPECT_TRUE(avatar.empty());
  EXPECT_TRUE(Sent().empty());
}

// One CheckSendBuff gives the pending count, and then one GetSendBuff per output, in queue order.
TEST_F(PropOutputTest, ThreeOutputsInOneTickInOrder) {
  Output(Text(0, "一"));
  Output(Text(0, "二"));
  Output(Text(0, "三"));
  plugin.calls.clear();
  Tick();
  EXPECT_EQ(plugin.Methods(), (std::vector<std::string>{"CheckSendBuff", "GetSendBuff",
                                                        "GetSendBuff", "GetSendBuff"}));
  EXPECT_EQ(History(), (std::vector<std::string>{"一 ", "二 ", "三 "}));
}

// The fake claims 30000 outputs but holds one. The second fetch fails, the loop stops there, and
// props stay ready.
TEST_F(PropOutputTest, AnOverstatedCountStopsAtTheFirstFailure) {
  Output(Text(0, "一"));
  plugin.pendingOverride = 30000;
  Tick();
  EXPECT_EQ(plugin.Count("GetSendBuff"), 2);
  EXPECT_EQ(History().size(), 1u);
  EXPECT_TRUE(PropsReady(t()));
}

TEST_F(PropOutputTest, ALabelIsPlacedAndStyled) {
  // The colour 0x0000FF shows as red 255, so its lowest byte is the red part.
  Output(Label("+100金币", {0, 0, 15, 0x0000FF, 2}));
  Tick();
  const Widget& label = t().window.w("LbProp");
  EXPECT_TRUE(label.visible);
  EXPECT_EQ(label.caption, "+100金币");
  EXPECT_EQ(label.width, 200);
  EXPECT_EQ(label.height, 40);
  EXPECT_EQ(label.left, 300);
  EXPECT_EQ(label.top, 250);
  EXPECT_EQ(label.fontSize, 15);
  EXPECT_EQ(label.color, (Color{255, 0, 0}));
  EXPECT_EQ(label.align, TextAlign::Centre) << "style 4 = 2 centres the text";
}

// A label is dropped if its text is empty, its geometry is not exactly four values, its style has
// fewer than five, its width is huge, its font size is 0 or its tick count is negative.
TEST_F(PropOutputTest, MalformedLabelsAreIgnored) {
  struct Case {
    const char* name;
    FakeOutput out;
  } cases[] = {
      {"empty text", Label("", {0, 0, 15, 0, 0})},
      {"three geometry values", Label("x", {0, 0, 15, 0, 0}, {1, 2, 3})},
      {"five geometry values", Label("x", {0, 0, 15, 0, 0}, {1, 2, 3, 4, 5})},
      {"short style", Label("x", {0, 0, 15})},
      {"huge width", Label("x", {0, 0, 15, 0, 0}, {1 << 30, 40, 0, 0})},
      {"font size 0", Label("x", {0, 0, 0, 0, 0})},
      {"negative ticks", Label("x", {100, -3, 15, 0, 0})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Output(c.out);
    Tick();
    EXPECT_FALSE(t().window.w("LbProp").visible);
  }
}

// With a tick length of 100 and 3 ticks, the label is still up at 250 ms and gone, with its
// caption cleared, by 350 ms.
TEST_F(PropOutputTest, ATimedLabelGoesAfterItsTicks) {
  Output(Label("限时", {100, 3, 15, 0, 0}));
  Tick();
  ASSERT_TRUE(t().window.w("LbProp").visible);
  Advance(250);
  EXPECT_TRUE(t().window.w("LbProp").visible);
  Advance(100);
  EXPECT_FALSE(t().window.w("LbProp").visible);
  EXPECT_EQ(t().window.w("LbProp").caption, "");
}

// A tick count of 0 means no timer: the label is still shown after 60 s.
TEST_F(PropOutputTest, ALabelWithZeroTicksStays) {
  Output(Label("常驻", {100, 0, 15, 0, 0}));
  Tick();
  Advance(60000);
  EXPECT_TRUE(t().window.w("LbProp").visible);
  EXPECT_EQ(t().window.w("LbProp").caption, "常驻");
}

// The timer of the first label does not remove the untimed one that replaced it.
TEST_F(PropOutputTest, AnUntimedLabelOutlivesTheTimedOneBeforeIt) {
  Output(Label("限时", {100, 3, 15, 0, 0}));
  Tick();
  Output(Label("常驻", {0, 0, 15, 0, 0}));
  Tick();
  Advance(5000);
  EXPECT_TRUE(t().window.w("LbProp").visible);
  EXPECT_EQ(t().window.w("LbProp").caption, "常驻");
}

// Once closed, the plug-in is not polled at all.
TEST_F(PropOutputTest, NoPumpOnceClosed) {
  ClosePropPlugin(t(), 0);
  Output(Text(0, "迟到"));
  plugin.calls.clear();
  Tick(3);
  EXPECT_TRUE(plugin.calls.empty());
}

}  // namespace
}  // namespace vorlan::testing
