// A table on the fake platform, with helpers that read like a timetable.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/table.h"
#include "platform/fake/fake_platform.h"
#include "protocol/frame.h"
#include "protocol/messages.h"
#include "app/connection.h"
#include "app/session.h"
#include "app/pump_jobs.h"
#include "ui/model/fingerprint.h"
#include "ui/ticker.h"

namespace vorlan::testing {

inline std::string TickerLineOf(const Table& t, int line) { return TickerLine(t, line); }

inline const std::string kLobby = "Corvane";
// Fifteen fields, each ended by "$".
inline const std::string kArgs =
    "alice$k3y-0123$127.0.0.1$4000$快乐大厅$0$$0$$$0$$$0$0$";

class TableFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    fp.windows.open.insert(kLobby);
    table = std::make_unique<Table>(fp.platform);
    // The screen is compared with the table only after work that counted
    // itself: a timer tick that changes what is shown without counting
    // would leave the window stale.
    fp.loop.beforeTimer = [this] { ticks_.push_back({ScreenPrint(), table->activity}); };
    fp.loop.afterTimer = [this] {
      const auto [before, activity] = ticks_.back();
      ticks_.pop_back();
      if (table->activity == activity && ScreenPrint() != before) {
        ADD_FAILURE() << "a timer tick at " << fp.loop.NowMs()
                      << " ms changed what the table shows without counting it as table work";
      }
    };
  }
  Table& t() { return *table; }

  // Starts the table and shows it, as the program does.
  bool Start(const std::string& argument = kArgs) {
    if (!TableStartup(t(), argument)) return false;
    OnTableShown(t());
    return true;
  }
  // Starts and lets the connect job send the login frame.
  void StartConnected() {
    ASSERT_TRUE(Start());
    Advance(250);
    ASSERT_TRUE(t().link.awaitingLoginReply);
  }
  void LoginAccepted(uint8_t timeoutsPlusOne = 3, uint8_t turnSeconds = 20) {
    Receive(EncodeLoginReply({LoginResult::kAccepted, timeoutsPlusOne - 1, turnSeconds, ""}));
    Advance(100);
  }
  void Advance(int64_t ms) { fp.loop.Advance(ms); }
  void Tick(int n = 1) { Advance(n * kPumpIntervalMs); }
  void Receive(const Frame& f) { fp.socket.DeliverFrame(f); }
  std::vector<Frame> Sent() const { return fp.socket.SentFrames(); }
  std::vector<uint32_t> Posted() const { return fp.windows.PostedTo(kLobby); }
  std::vector<uint32_t> SysCommands() const {
    std::vector<uint32_t> out;
    for (auto& r : fp.windows.delivered) {
      if (!r.posted && r.title == kLobby && r.m.message == kWmSysCommand) out.push_back(r.m.wparam);
    }
    return out;
  }

  fake::FakePlatform fp;
  std::unique_ptr<Table> table;

 private:
  uint64_t ScreenPrint() const {
    uint64_t print = 0;
    // What a hidden window holds is not on the screen.
    for (const auto& [name, form] : table->forms.all()) {
      if (form->visible) print += WholeFingerprintOf(*form);
    }
    return print;
  }
  std::vector<std::pair<uint64_t, uint64_t>> ticks_;
};

// A frame of `type` whose session token marks it, so tests can follow
// which frames were dispatched.
inline Frame Marked(MsgType type, uint16_t mark) {
  Frame f = MakeFrame(type);
  WriteBE16(f, kTokenOffset, mark);
  return f;
}

}  // namespace vorlan::testing
