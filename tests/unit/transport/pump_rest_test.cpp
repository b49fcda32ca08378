// The pump resting while a seated table is idle, on a platform that calls
// PumpAfterEvents after every batch of events, as the Qt loop does. Here
// each event of the fake platform is followed by that call.
#include <gtest/gtest.h>

#include <functional>

#include "support/table_fixture.h"

namespace vorlan::testing {
namespace {

class PumpRestTest : public TableFixture {
 protected:
  bool Resting() { return !t().timers.bong->Enabled(); }
  void SetUp() override {
    TableFixture::SetUp();
    StartConnected();
    LoginAccepted();
    fp.socket.ClearSent();
    // From here on every event is followed by the call.
    fp.platform.wakesPumpAfterEvents = true;
    auto afterTimer = fp.loop.afterTimer;
    fp.loop.afterTimer = [this, afterTimer] {
      afterTimer();
      PumpAfterEvents(t());
    };
  }
  // One event from outside the loop's timers, then the loop's wait.
  void Event(const std::function<void()>& what) {
    what();
    PumpAfterEvents(t());
  }
  int KeepAlivesSent() {
    int n = 0;
    for (const Frame& f : Sent()) n += IsType(f, MsgType::KeepAlive) ? 1 : 0;
    return n;
  }
};

TEST_F(PumpRestTest, AnIdleSeatedTableRestsAndStillSendsItsKeepAlives) {
  Tick();
  EXPECT_TRUE(Resting());
  Advance(3 * kKeepAliveIntervalMs + 20);
  EXPECT_EQ(KeepAlivesSent(), 3) << "each keep-alive wakes the pump that sends it";
  Tick();
  EXPECT_TRUE(Resting()) << "and the pump rests again once the frame is out";
}

TEST_F(PumpRestTest, AFrameArrivingAtARestingPumpIsDispatched) {
  Tick();
  ASSERT_TRUE(Resting());
  Event([&] { Receive(Marked(static_cast<MsgType>(77), 0x4321)); });
  EXPECT_FALSE(Resting());
  Tick(2);
  EXPECT_EQ(t().link.sessionToken, 0x4321);
}

TEST_F(PumpRestTest, ALineLostWhileRestingReachesTheMonitor) {
  Tick();
  ASSERT_TRUE(Resting());
  fp.windows.open.clear();  // no lobby to go back to: the monitor ends the program
  Event([&] { fp.socket.PeerCloses(); });
  Tick(2);
  EXPECT_EQ(fp.loop.exitCode(), kExitNoLobby);
}

// Every state in which a tick does something keeps the pump going.
struct Work {
  const char* what;
  std::function<void(Table&)> make;
  bool lasts;  // still there after a tick
};

class WorkKeepsThePump : public PumpRestTest, public ::testing::WithParamInterface<Work> {};

TEST_P(WorkKeepsThePump, Ticking) {
  Tick();
  ASSERT_TRUE(Resting());
  Event([&] { GetParam().make(t()); });
  EXPECT_FALSE(Resting());
  Tick();
  if (GetParam().lasts) EXPECT_FALSE(Resting()) << "the work is still there, and so is the pump";
}

INSTANTIATE_TEST_SUITE_P(
    PumpRestTest, WorkKeepsThePump,
    ::testing::Values(Work{"a frame to send",
                           [](Table& t) {
                             Frame f = KeepAliveFrame(1);
                             SendFrame(t.link, f);
                           },
                           false},
                      Work{"a hand for the watchdog", [](Table& t) { t.table.handRunning = true; }, true},
                      Work{"the chat button blinking", [](Table& t) { ArmJob(t.link, kJobBlink); }, true},
                      Work{"a prop plug-in to poll", [](Table& t) { t.props.propPumpOn = true; }, true},
                      Work{"a line that is down", [](Table& t) { t.platform.socket.Close(); }, true}),
    [](const ::testing::TestParamInfo<Work>& info) { return "Case" + std::to_string(info.index); });

using PumpWithoutWakeTest = TableFixture;

TEST_F(PumpWithoutWakeTest, APlatformThatDoesNotWakeThePumpNeverRestsIt) {
  StartConnected();
  LoginAccepted();
  Tick(40);
  EXPECT_TRUE(t().timers.bong->Enabled());
}

}  // namespace
}  // namespace vorlan::testing
