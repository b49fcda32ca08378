// Loading the plug-in, its lifecycle and the table's events handed to it.
#include <gtest/gtest.h>

#include "prop_fixture.h"
#include "props/prop_state.h"
#include "table/handlers.h"
#include "ui/main_buttons.h"
#include "ui/model/widget_names.h"
#include "ui/window_chrome.h"

namespace vorlan::testing {
namespace {

using PropHostTest = PropFixture;

// The first user-info after login loads the library, runs Initdll and GetBaoInfo, and starts the
// pump. It ends in the boxes state because the fake reports a full box geometry.
TEST_F(PropHostTest, LoadsOnTheFirstUserInfoWithTheStartUpValues) {
  Connect();
  SeatUser();
  EXPECT_EQ(State(), kPropStateBoxes);
  EXPECT_TRUE(t().props.propPumpOn);
  const FakeCall* init = plugin.Last("Initdll");
  ASSERT_NE(init, nullptr);
  // The first two texts are the account and key from the start-up argument, fields 1 and 2 of
  // kPropArgs; "DLL" and "vrl" follow.
  EXPECT_EQ(init->texts, (std::vector<std::string>{"alice", "k3y-0123", "DLL", "vrl"}));
  // Window handle, then the layout code (full layout) and field 15.
  EXPECT_EQ(init->numbers.back(), 7);
  EXPECT_EQ(init->numbers[init->numbers.size() - 2], 1);
  EXPECT_EQ(plugin.Count("GetBaoInfo"), 1);
  // One box image per entry of the box positions beyond the first, hidden.
  const Widget* last = t().window.find("ImgProp", 49);
  ASSERT_NE(last, nullptr);
  EXPECT_FALSE(last->visible);
  EXPECT_EQ(t().window.w("Bank").tooltip, "单击打开您的道具仓库");
  // A second user-info does not load again.
  Info(PlayerInfoFrame("bob", 16, 500));
  EXPECT_EQ(plugin.created, 1);
  EXPECT_EQ(plugin.Count("Initdll"), 1);
}

// A start-up argument plus the value passed as propsOff, byte 255 of the user's own user-info.
struct GateCase {
  const char* name;
  std::string args;
  uint8_t byte255;
};

class PropGateTest : public PropFixture, public ::testing::WithParamInterface<GateCase> {};

// Each gate stops props before the component host is asked to load anything. Off is final for the
// run, so a later clean user-info still loads nothing and no call reaches the fake.
TEST_P(PropGateTest, KeepsPropsOffWithoutTouchingTheLibrary) {
  Connect(GetParam().args);
  SeatUser(GetParam().byte255);
  EXPECT_EQ(State(), kPropStateOff);
  // Off for the rest of the run: a later clean user-info does not load.
  Info(PlayerInfoFrame("bob", 16, 500));
  EXPECT_EQ(fp.components.loads, 0);
  EXPECT_TRUE(plugin.calls.empty());
}

// Field 14 must be exactly 1: the cases named for 0 and 2 stay off, and so does byte 255 set while
// field 14 is 1.
INSTANTIATE_TEST_SUITE_P(
    Gate, PropGateTest,
    ::testing::Values(GateCase{"field14is0", kArgs, 0},
                      GateCase{"field14is2", "alice$k3y-0123$127.0.0.1$4000$快乐大厅$0$$0$$$0$$$2$7$", 0},
                      GateCase{"byte255set", kPropArgs, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Byte 255 in any later user-info, here bob's, closes an already running plug-in: InitExit is
// called once and the pump stops.
TEST_F(PropHostTest, Byte255AfterLoadingClosesThePluginForGood) {
  Ready();
  Info(PlayerInfoFrame("bob", 16, 500, /*propsOff=*/1));
  EXPECT_EQ(State(), kPropStateOff);
  EXPECT_EQ(plugin.Count("InitExit"), 1);
  EXPECT_FALSE(t().props.propPumpOn);
}

// A refused Initdll destroys the object and skips GetBaoInfo, but leaves the state at not-tried
// rather than off. The next user-info therefore creates a second object and succeeds.
TEST_F(PropHostTest, InitdllRefusedIsRetriedOnTheNextUserInfo) {
  plugin.initResult = false;
  Connect();
  SeatUser();
  EXPECT_EQ(State(), kPropStateNotTried);
  EXPECT_EQ(plugin.destroyed, 1);
  EXPECT_EQ(plugin.Count("GetBaoInfo"), 0);
  plugin.initResult = true;
  Info(PlayerInfoFrame("bob", 16, 500));
  EXPECT_EQ(State(), kPropStateBoxes);
  EXPECT_EQ(plugin.created, 2);
  EXPECT_EQ(plugin.Count("Initdll"), 2);
}

// Without LoginAccepted, a seated user-info does not reach the loader.
TEST_F(PropHostTest, NotLoggedInYetLoadsNothing) {
  ASSERT_TRUE(Start(kPropArgs));
  Advance(250);
  SeatUser();
  EXPECT_EQ(State(), kPropStateNotTried);
  EXPECT_EQ(fp.components.loads, 0);
}

// GetBaoInfo's answer, whether the fake reports usable box geometry, and the state expected
// afterwards.
struct BoxCase {
  const char* name;
  bool boxesResult, validGeometry;
  int16_t expected;
};

class PropBoxOfferTest : public PropFixture, public ::testing::WithParamInterface<BoxCase> {};

// Boxes need both a true GetBaoInfo and valid geometry. Failing either still leaves props usable,
// in the ready state without boxes.
TEST_P(PropBoxOfferTest, BoxesNeedTheirWholeGeometry) {
  plugin.boxesResult = GetParam().boxesResult;
  plugin.validGeometry = GetParam().validGeometry;
  Connect();
  SeatUser();
  EXPECT_EQ(State(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Offer, PropBoxOfferTest,
                         ::testing::Values(BoxCase{"boxes", true, true, kPropStateBoxes},
                                           BoxCase{"propsOnly", false, true, kPropStateReady},
                                           BoxCase{"boxSize0", true, false, kPropStateReady}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every way a library can be refused leaves props off and the table playing.
struct RefusalCase {
  const char* name;
  // Changes the fake plug-in or component host before Connect, so the fault is in place at the
  // first load.
  void (*spoil)(FakePlugin&, fake::FakeComponentHost&);
};

class PropRefusalTest : public PropFixture, public ::testing::WithParamInterface<RefusalCase> {};

// Each refusal ends in off with no pump. The load count stays the same after another user-info,
// and that user-info is still applied to the table, as the nickname shows.
TEST_P(PropRefusalTest, LeavesPropsOffAndTheTablePlaying) {
  GetParam().spoil(plugin, fp.components);
  Connect();
  SeatUser();
  EXPECT_EQ(State(), kPropStateOff);
  EXPECT_FALSE(t().props.propPumpOn);
  // Never tried again, and the table goes on.
  const int loads = fp.components.loads;
  Info(PlayerInfoFrame("bob", 16, 500));
  EXPECT_EQ(fp.components.loads, loads);
  EXPECT_EQ(t().table.players[1].nickname, "玩家bob");
}

// These cover a file that is not available, no entry points, version 2 instead of the expected
// one, no call function, and a library that rejects Initdll or GetBaoInfo as unknown.
INSTANTIATE_TEST_SUITE_P(
    Refusal, PropRefusalTest,
    ::testing::Values(
        RefusalCase{"noFile", [](FakePlugin&, fake::FakeComponentHost& h) { h.available = false; }},
        RefusalCase{"noLibrary", [](FakePlugin&, fake::FakeComponentHost& h) { h.entry.reset(); }},
        RefusalCase{"otherVersion", [](FakePlugin& p, fake::FakeComponentHost&) { p.version = 2; }},
        RefusalCase{"missingSymbol",
                    [](FakePlugin&, fake::FakeComponentHost& h) { h.entry->call = nullptr; }},
        RefusalCase{"noInitdll",
                    [](FakePlugin& p, fake::FakeComponentHost&) { p.unknown = {"Initdll"}; }},
        RefusalCase{"noGetBaoInfo",
                    [](FakePlugin& p, fake::FakeComponentHost&) { p.unknown = {"GetBaoInfo"}; }}),
    [](const auto& info) { return std::string(info.param.name); });

// A method rejected as unknown after start-up turns props off at that call, here the F2 key. Bank
// state, prop frames and the pump then reach the library no more.
TEST_F(PropHostTest, AMethodTheLibraryDoesNotKnowTurnsPropsOff) {
  plugin.unknown = {"SetKeyDown"};
  Ready();
  PropKeyDown(t(), kKeyF1 + 1);
  EXPECT_EQ(State(), kPropStateOff);
  // Nothing more reaches it.
  const std::size_t calls = plugin.calls.size();
  PropBankState(t(), 0);
  Receive(MakeFrame(MsgType::PropMessage));
  Tick(3);
  EXPECT_EQ(plugin.calls.size(), calls);
}

// bob's user-info registers him with SetUserinfo, and a zero-gold player is not registered.
TEST_F(PropHostTest, PlayersAreRegisteredWithTheirRecords) {
  Ready();
  UserInfoMsg bob = DecodeUserInfo(PlayerInfoFrame("bob", 16, 500));
  bob.credit = 3;  // some credit
  bob.sex = 2;
  Info(EncodeUserInfo(bob));
  const FakeCall* reg = plugin.Last("SetUserinfo");
  ASSERT_NE(reg, nullptr);
  EXPECT_EQ(reg->texts[0], "玩家bob");
  EXPECT_EQ(reg->texts[1], "bob");
  // Seat bit, position, credit flag, sex.
  EXPECT_EQ(reg->numbers, (std::vector<int64_t>{16, 1, 1, 2}));
  // The place was filled anew: forgotten first.
  EXPECT_EQ(plugin.Last("ClearUser")->numbers, std::vector<int64_t>{1});
  // No gold, no registration.
  const int before = plugin.Count("SetUserinfo");
  // carl has zero gold, so SetUserinfo is not called again.
  Info(PlayerInfoFrame("carl", 32, 0));
  EXPECT_EQ(plugin.Count("SetUserinfo"), before);
}

// A false SetUserinfo closes the plug-in with InitExit and leaves props off for the run.
TEST_F(PropHostTest, ARefusedPlayerClosesThePlugin) {
  Ready();
  plugin.setUserinfoResult = false;
  Info(PlayerInfoFrame("bob", 16, 500));
  EXPECT_EQ(plugin.Count("InitExit"), 1);
  EXPECT_EQ(State(), kPropStateOff);  // another player: off for the run
}

// Prop frames of types 44 to 46, unknown types and chat frames bearing the plug-in markers 272 or
// 260 are passed to Rec_MSG; plain chat is not. Byte 100 is marked so the test can check the whole
// frame arrives.
TEST_F(PropHostTest, FramesForThePluginReachRecMsg) {
  Ready();
  auto chat = [](uint32_t marker) {
    ChatMsg m;
    m.marker = marker;
    return EncodeChat(m);
  };
  struct Case {
    const char* name;
    Frame frame;
    bool forwarded;
  } cases[] = {
      {"type 44", MakeFrame(MsgType::PropMessage), true},
      {"type 45", MakeFrame(MsgType::PropRequest), true},
      {"type 46", MakeFrame(MsgType::PropScore), true},
      {"unknown type 77", MakeFrame(static_cast<MsgType>(77)), true},
      {"chat marked 272", chat(272), true},
      {"chat marked 260", chat(260), true},
      {"plain chat", chat(0), false},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.frame[100] = 0x5A;
    const int before = plugin.Count("Rec_MSG");
    Receive(c.frame);
    Tick(3);
    EXPECT_EQ(plugin.Count("Rec_MSG") - before, c.forwarded ? 1 : 0);
    if (c.forwarded) {
      ASSERT_EQ(plugin.Last("Rec_MSG")->bytes.size(), kFrameSize);
      EXPECT_EQ(plugin.Last("Rec_MSG")->bytes[100], 0x5A);
    }
  }
  // Passing on a type 46 frame also sets propScoresArrived.
  EXPECT_TRUE(t().props.propScoresArrived);
}

// Without the plug-in, which kArgs leaves off, prop frames are dropped and set nothing.
TEST_F(PropHostTest, PropFramesWithoutAPluginChangeNothing) {
  Connect(kArgs);
  SeatUser();
  for (int type : {44, 45, 46}) Receive(MakeFrame(static_cast<MsgType>(type)));
  Tick(6);
  EXPECT_FALSE(t().props.propScoresArrived);
  EXPECT_TRUE(plugin.calls.empty());
}

// F3, sent as kKeyF1 + 2, reaches SetKeyDown as 114. F7 is not passed on. The Bank click sends
// setbankstate 0, and Escape sends setbankstate 2.
TEST_F(PropHostTest, TableEventsAreTold) {
  Ready();
  plugin.calls.clear();
  KeyEvent f3{kKeyF1 + 2, "", false};
  t().input.Key(t(), "Table", f3);
  t().input.Key(t(), "Table", KeyEvent{kKeyF1 + 6, "", false});  // F7: not the plug-in's
  t().input.Mouse(t(), "Table", "Bank", 0, MouseEvent{MouseEvent::Kind::Press, MouseButton::Left});
  t().input.Key(t(), "Table", KeyEvent{kKeyEscape, "", false});
  EXPECT_EQ(plugin.Methods(), (std::vector<std::string>{"SetKeyDown", "setbankstate", "setbankstate"}));
  EXPECT_EQ(plugin.calls[0].numbers, std::vector<int64_t>{114});
  EXPECT_EQ(plugin.calls[1].numbers, std::vector<int64_t>{0});
  EXPECT_EQ(plugin.calls[2].numbers, std::vector<int64_t>{2});
  // The score board and hero list buttons tell the bank state; minimising
  // by the button is no key press.
  plugin.calls.clear();
  // The score board and hero list buttons each send one setbankstate. The Hide button calls
  // nothing.
  MainButtonClick(t(), MainButton::ScoreBoard);
  MainButtonClick(t(), MainButton::HeroList);
  MainButtonClick(t(), MainButton::Hide);
  EXPECT_EQ(plugin.Methods(), (std::vector<std::string>{"setbankstate", "setbankstate"}));
  // F1 hides the table and reaches the plug-in once, from the table or the
  // chat box.
  for (const char* box : {"", kChatBox}) {
    OnTableWindowState(t(), false);
    plugin.calls.clear();
    t().input.Key(t(), kTableWindow, KeyEvent{.key = kKeyF1, .widget = box});
    EXPECT_TRUE(t().window.minimised);
    EXPECT_EQ(plugin.Methods(), std::vector<std::string>{"SetKeyDown"}) << "from \"" << box << "\"";
    EXPECT_EQ(plugin.calls[0].numbers, std::vector<int64_t>{112});
  }
}

// TeardownSession calls InitExit with 0, resets to not-tried, hides the label and keeps the
// object. A later user-info then initialises the same object a second time.
TEST_F(PropHostTest, ClosingKeepsTheObjectForTheNextStay) {
  Ready();
  t().props.labelShowing = true;
  t().window.w("LbProp").visible = true;
  TeardownSession(t());
  EXPECT_EQ(plugin.Count("InitExit"), 1);
  EXPECT_EQ(plugin.Last("InitExit")->numbers, std::vector<int64_t>{0});
  EXPECT_EQ(State(), kPropStateNotTried);
  EXPECT_FALSE(t().window.w("LbProp").visible);
  EXPECT_FALSE(t().props.labelShowing);
  EXPECT_EQ(plugin.destroyed, 0);
  // A later user-info initialises the same object again.
  t().link.reconnectAllowed = true;
  OnUserInfo(t(), PlayerInfoFrame("alice", 8, 1000));
  EXPECT_EQ(State(), kPropStateBoxes);
  EXPECT_EQ(plugin.created, 1);
  EXPECT_EQ(plugin.Count("Initdll"), 2);
  // The window closing says 1 and lets the object go.
  OnTableWindowClosing(t());
  EXPECT_EQ(plugin.Last("InitExit")->numbers, std::vector<int64_t>{1});
  EXPECT_EQ(plugin.destroyed, 1);
}

}  // namespace
}  // namespace vorlan::testing
