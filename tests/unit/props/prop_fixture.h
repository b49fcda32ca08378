// A table whose lobby allows props, with the fake plug-in "installed".
#pragma once

#include "fake_plugin.h"
#include "props/prop_host.h"
#include "support/table_fixture.h"

namespace vorlan::testing {

// The start-up argument with field 14 (props allowed) = 1 and field 15 = 7.
inline const std::string kPropArgs =
    "alice$k3y-0123$127.0.0.1$4000$快乐大厅$0$$0$$$0$$$1$7$";

inline Frame PlayerInfoFrame(const std::string& account, uint8_t seatBit, double gold,
                             uint8_t propsOff = 0) {
  UserInfoMsg m;
  m.receiverBit = 8;  // the user sits in seat 3
  m.nickname = "玩家" + account;
  m.gold = static_cast<uint64_t>(gold);
  m.account = account;
  m.seatWord = seatBit;
  m.propsOff = propsOff != 0;
  return EncodeUserInfo(m);
}

class PropFixture : public TableFixture {
 protected:
  void SetUp() override {
    TableFixture::SetUp();
    fp.components.available = true;
    fp.components.entry = FakeEntryPoints(plugin);
  }
  // The table goes first: it destroys the plug-in object.
  void TearDown() override { table.reset(); }

  void Connect(const std::string& args = kPropArgs) {
    ASSERT_TRUE(Start(args));
    Advance(250);
    LoginAccepted();
  }
  // A user-info message dispatched by the pump.
  void Info(const Frame& f) {
    Receive(f);
    Tick(3);
  }
  void SeatUser(uint8_t propsOff = 0, double gold = 1000) {
    Info(PlayerInfoFrame("alice", 8, gold, propsOff));
  }
  // Connected, the user seated and the plug-in ready.
  void Ready() {
    Connect();
    SeatUser();
    ASSERT_TRUE(PropsReady(t()));
  }
  int16_t State() const { return table->props.propState; }

  FakePlugin plugin;
};

}  // namespace vorlan::testing
