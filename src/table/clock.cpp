#include "table/clock.h"

#include <string>

#include "table/table_state.h"
#include "transport/pump.h"
#include "ui/main_buttons.h"

namespace vorlan {

void HideCountdown(Table& t) {
  t.window.w("Time_Img").visible = false;
  t.window.w("Number").visible = false;
}

void ShowCountdownNumber(Table& t) {
  Widget& number = t.window.w("Number");
  number.caption = std::to_string(t.countdown);
  number.color = t.countdown < 6 ? Color{255, 0, 0} : Color{0, 255, 0};
}

void ChatButtonBlink(Table& t) {
  DisableJob(t, kJobBlink, true);  // the chat display arms it; not built yet
}

void TurnCountdown(Table& t) {
  if (t.countdown >= 1) {
    --t.countdown;
    ShowCountdownNumber(t);
    return;
  }
  for (int i = 0; i <= 2; ++i) t.window.w("Operation", i).visible = false;
  if (t.myTurn && !t.autoPlay && !t.mustLead) {
    ++t.timeoutCount;
    Frame pass = MakeFrame(MsgType::Play);
    pass[kSeatByte] = t.ownSeatBit();
    pass[kSubCodeByte] = 1;
    SendFrame(t, pass);
  }
  HideCountdown(t);
  t.countdown = t.turnSeconds;
  DisableJob(t, kJobTurnCountdown);
}

void ReadyCountdown(Table& t) {
  if (t.countdown > 0) {
    --t.countdown;
    ShowCountdownNumber(t);
    return;
  }
  HideCountdown(t);
  if (!t.tableReady) {
    ResetStartButton(t);
    ResetTableForHand(t);
    ClearHandState(t);
    t.tableReady = true;
  }
  Frame ready = MakeFrame(MsgType::TableNotice);
  ready[kSeatByte] = t.ownSeatBit();
  ready[kSubCodeByte] = 1;
  SendFrame(t, ready);
  t.forms["frmExit"].Hide();
  DisableJob(t, kJobReadyCountdown);
}

}  // namespace vorlan
