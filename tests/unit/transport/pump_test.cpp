/*
 * Tests the frame pump. Incoming bytes are reassembled into fixed-size frames and dispatched one
 * per tick. Outgoing frames are queued by SendFrame and sent one per tick, with rules for a full
 * ring, typed chat, parked prop requests and the leave frame. A receive-ring overflow and a silent
 * hand both tear the table down. The fixture starts connected and clears the sent frames before
 * each test.
 */
#include <gtest/gtest.h>

#include "support/table_fixture.h"
#include "protocol/gbk.h"

namespace vorlan::testing {
namespace {

class PumpTest : public TableFixture {
 protected:
  void SetUp() override {
    TableFixture::SetUp();
    StartConnected();
    fp.socket.ClearSent();
  }
  // Chat frame as the chat input builds it.
  Frame TypedChat() {
    ChatMsg m;
    m.seatBit = 1;
    Frame f = EncodeChat(m);
    // Filling the text area past the chat text with 0xEE shows whether the send path zeroes the
    // tail.
    for (std::size_t i = chat::kText; i < kFrameSize; ++i) f[i] = 0xEE;  // whatever the caller left
    return f;
  }
};

TEST_F(PumpTest, PartialFrameWaitsForItsRest) {
  const Frame unknown = Marked(static_cast<MsgType>(77), 0x1234);
  std::vector<uint8_t> bytes(unknown.begin(), unknown.end());
  bytes.resize(300, 0);
  // 300 bytes hold one whole frame and 28 bytes of the next. The first tick after delivery
  // dispatches nothing, and the second dispatches the whole frame.
  fp.socket.Deliver(bytes);
  Tick();
  EXPECT_EQ(t().link.sessionToken, 0) << "dispatched too early";
  Tick();
  EXPECT_EQ(t().link.sessionToken, 0x1234);
  EXPECT_EQ(t().link.receiveRing.Waiting(), 28u);
  std::vector<uint8_t> rest(244, 0);
  // 28 + 244 completes the second frame. Its byte 260 is 0x56, which becomes the high byte of the
  // token, 0x5600.
  rest[260 - 28] = 0x56;
  fp.socket.Deliver(rest);
  Tick(2);
  EXPECT_EQ(t().link.sessionToken, 0x5600);
}

TEST_F(PumpTest, ThreeFramesInOneEventGoOnConsecutiveTicks) {
  std::vector<uint8_t> bytes;
  for (uint16_t mark : {1, 2, 3}) {
    Frame f = Marked(static_cast<MsgType>(77), mark);
    bytes.insert(bytes.end(), f.begin(), f.end());
  }
  fp.socket.Deliver(bytes);
  std::vector<uint16_t> seen;
  for (int i = 0; i < 6; ++i) {
    Tick();
    seen.push_back(t().link.sessionToken);
  }
  // Nothing is dispatched on the first tick, then one frame per tick, and the token stays at 3
  // once the ring is empty.
  EXPECT_EQ(seen, (std::vector<uint16_t>{0, 1, 2, 3, 3, 3}));
}

TEST_F(PumpTest, OneFrameLeavesPerTick) {
  for (int i = 0; i < 3; ++i) {
    Frame f = Marked(MsgType::KeepAlive, static_cast<uint16_t>(i));
    SendFrame(t().link, f);
  }
  // SendFrame only queues the frame, and nothing reaches the socket before a tick.
  EXPECT_TRUE(Sent().empty());
  for (std::size_t expected = 1; expected <= 3; ++expected) {
    Tick();
    ASSERT_EQ(Sent().size(), expected);
    EXPECT_EQ(ReadBE16(Sent().back(), kTokenOffset), expected - 1);
  }
  Tick();
  EXPECT_FALSE(t().link.jobs[kJobSend].enabled) << "a drained ring disables the send job";
}

TEST_F(PumpTest, FullSendRingNeverOverwritesUnsentFrames) {
  for (int i = 0; i < 130; ++i) {
    Frame f = Marked(MsgType::KeepAlive, static_cast<uint16_t>(i));
    SendFrame(t().link, f);
  }
  // The send ring holds 127 frames, so of 130 queued the last 3 are dropped, and the 127 kept are
  // sent in order.
  EXPECT_EQ(t().link.droppedSendFrames, 3u);
  Tick(140);
  auto sent = Sent();
  ASSERT_EQ(sent.size(), 127u);
  for (int i = 0; i < 127; ++i) EXPECT_EQ(ReadBE16(sent[i], kTokenOffset), i);
}

TEST_F(PumpTest, TypedChatIsPackedFromThePendingText) {
  struct Case {
    std::string text;
    std::size_t textBytes;
  } cases[] = {
      {std::string(150, 'a'), 100},           // only the first 100 characters
      {[] { std::string s; for (int i = 0; i < 100; ++i) s += "好"; return s; }(), 200},
      {"hi 你好", 7},
  };
  for (const Case& c : cases) {
    fp.socket.ClearSent();
    t().link.pendingChatText = c.text;
    Frame f = TypedChat();
    SendFrame(t().link, f);
    Tick();
    ASSERT_EQ(Sent().size(), 1u);
    Frame out = Sent()[0];
    // Every text byte is non-zero and every byte after the text is zero. The pending text is
    // cleared once it has been packed.
    for (std::size_t i = chat::kText; i < chat::kText + c.textBytes; ++i) ASSERT_NE(out[i], 0) << i;
    for (std::size_t i = chat::kText + c.textBytes; i < kFrameSize; ++i) ASSERT_EQ(out[i], 0) << i;
    EXPECT_TRUE(t().link.pendingChatText.empty());
  }
  // The text arrives as GBK.
  EXPECT_EQ(DecodeChat(Sent()[0]).text, "hi 你好");
}

TEST_F(PumpTest, ChatFramesThatAreNotTypedPassUnchanged) {
  // Empty pending text: a typed chat frame is dropped.
  Frame typed = TypedChat();
  // With no pending text, a typed chat frame is dropped.
  SendFrame(t().link, typed);
  Tick(2);
  EXPECT_TRUE(Sent().empty());

  Frame prop = TypedChat();
  WriteBE32(prop, chat::kMarker, chat::kPluginMarkA);
  Frame canned = TypedChat();
  canned[chat::kCanned] = 1;
  t().link.pendingChatText = "unused";
  // Plugin-marked frames and canned frames pass through unchanged, the caller's copy is left as it
  // was, and the pending text is not consumed.
  for (Frame f : {prop, canned}) {
    Frame copy = f;
    SendFrame(t().link, copy);
    EXPECT_EQ(copy, f);
  }
  Tick(3);
  ASSERT_EQ(Sent().size(), 2u);
  EXPECT_EQ(Sent()[0], prop);
  EXPECT_EQ(Sent()[1], canned);
  EXPECT_EQ(t().link.pendingChatText, "unused");
}

TEST_F(PumpTest, HoldingRuleParksOnePropRequestOfEachKind) {
  t().link.parked[0].waiting = true;
  t().link.parked[1].waiting = true;
  // Each request carries a mark of its own where the token goes.
  auto request = [](uint16_t v, uint8_t mark) {
    Frame f = EncodeStoreRequest({v, 0});
    WriteBE16(f, kTokenOffset, mark);
    return f;
  };
  // While each kind is waiting, its first request (marks 1 and 3) is parked and the second (2 and
  // 4) is sent. 1040 is not held. Both waiting flags end up cleared.
  for (Frame f : {request(1034, 1), request(1034, 2), request(3095, 3), request(3095, 4),
                  request(1040, 5)}) {
    SendFrame(t().link, f);
  }
  Tick(6);
  std::vector<uint8_t> marks;
  for (const Frame& f : Sent()) marks.push_back(static_cast<uint8_t>(ReadBE16(f, kTokenOffset)));
  EXPECT_EQ(marks, (std::vector<uint8_t>{2, 4, 5}));
  EXPECT_EQ(ReadBE16(t().link.parked[0].frame, kTokenOffset), 1);
  EXPECT_EQ(ReadBE16(t().link.parked[1].frame, kTokenOffset), 3);
  EXPECT_FALSE(t().link.parked[0].waiting);
  EXPECT_FALSE(t().link.parked[1].waiting);
}

TEST_F(PumpTest, DeferredUserLeftHoldsTheQueueInOrder) {
  t().link.deferUserLeft = true;
  std::vector<uint8_t> bytes;
  // deferUserLeft holds the UserLeft frame and every frame behind it. Only the ReadyReport before
  // it is dispatched, giving token 1.
  for (auto [type, mark] : {std::pair{MsgType::ReadyReport, 1}, {MsgType::UserLeft, 2},
                            {MsgType::ReadyReport, 3}}) {
    Frame f = Marked(type, static_cast<uint16_t>(mark));
    bytes.insert(bytes.end(), f.begin(), f.end());
  }
  fp.socket.Deliver(bytes);
  Tick(10);
  EXPECT_EQ(t().link.sessionToken, 1) << "nothing behind the deferred frame is dispatched";
  t().link.deferUserLeft = false;
  // Once the deferral ends, tokens 2 and 3 are dispatched on consecutive ticks.
  Tick();
  EXPECT_EQ(t().link.sessionToken, 2);
  Tick();
  EXPECT_EQ(t().link.sessionToken, 3);
}

TEST_F(PumpTest, LeaveFrameThroughTheRingReturnsToTheLobby) {
  Frame leave = MakeFrame(MsgType::TableNotice);
  // A TableNotice sent through the ring minimises the table and restores the lobby, and the
  // program keeps running.
  SendFrame(t().link, leave);
  Tick();
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_TRUE(t().window.minimised);
  EXPECT_EQ(SysCommands().back(), kScRestore);
  EXPECT_FALSE(fp.loop.exitCode());

  fp.windows.open.clear();
  // With no lobby open, the frame is still sent before the program exits with kExitNoLobby.
  SendFrame(t().link, leave);
  Tick();
  EXPECT_EQ(Sent().size(), 2u) << "the frame is handed to the socket first";
  EXPECT_EQ(fp.loop.exitCode(), kExitNoLobby);
}

TEST_F(PumpTest, ReceiveRingOverflowReturnsToTheLobbyAndEnds) {
  // With the receive job off, delivered bytes pile up in the ring. Ring::kSize - 1 bytes fit, and
  // one byte more overflows, which restores the lobby and exits.
  t().link.jobs[kJobReceive].enabled = false;
  std::vector<uint8_t> big(Ring::kSize - 1, 0);
  fp.socket.Deliver(big);
  EXPECT_FALSE(fp.loop.exitCode()) << "34815 bytes still fit";
  fp.socket.Deliver({0});
  EXPECT_EQ(fp.loop.exitCode(), kExitRingOverflow);
  EXPECT_EQ(SysCommands().back(), kScRestore);
}

TEST_F(PumpTest, SilenceDuringAHandTearsTheTableDown) {
  LoginAccepted();
  t().table.handRunning = true;
  // Two ticks make one activation, so this is 4999 activations without a frame, and the next
  // activation tears the table down.
  Tick(2 * 4999);
  EXPECT_TRUE(t().table.handRunning) << "4999 activations are still within the limit";
  Tick(2);
  EXPECT_FALSE(t().table.handRunning);
  EXPECT_FALSE(t().timers.bong->Enabled()) << "a teardown inside a tick leaves the pump stopped";
  EXPECT_EQ(fp.socket.State(), SocketState::Closed);
  EXPECT_TRUE(t().window.minimised);
  EXPECT_EQ(SysCommands().back(), kScRestore);
  // The reason stays readable when the user comes back to the table.
  EXPECT_EQ(TickerLineOf(t(), 0), "已经与服务器断开连接，请重新入座！");
}

TEST_F(PumpTest, FramesDuringAHandKeepTheWatchdogQuiet) {
  LoginAccepted();
  t().table.handRunning = true;
  for (int i = 0; i < 12; ++i) {
    // A frame every 900 activations keeps the watchdog reset, even though the 10800 activations in
    // total are far past the limit.
    Tick(2 * 900);
    Receive(Marked(static_cast<MsgType>(77), static_cast<uint16_t>(i)));
  }
  EXPECT_TRUE(t().table.handRunning);
  EXPECT_TRUE(t().timers.bong->Enabled());
}

}  // namespace
}  // namespace vorlan::testing
