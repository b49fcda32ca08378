#include "table/clock.h"

#include <string>

#include "hint/prompt.h"
#include "play/effects.h"
#include "play/hand_view.h"
#include "play/play_action.h"
#include "table/table_state.h"
#include "transport/lobby_link.h"
#include "transport/pump.h"
#include "ui/main_buttons.h"
#include "ui/pictures.h"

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
  // Main button 1 is the chat button: entry 2 its normal picture, 3 the lit one.
  Widget& chat = t.window.w("AnNiu", 1);
  if (t.blinkCount < 1) {
    LoadResourcePicture(t, chat, t.pictures.mainButtons[2]);
    chat.visible = true;
    DisableJob(t, kJobBlink, true);
    return;
  }
  LoadResourcePicture(t, chat, t.pictures.mainButtons[t.blinkCount % 2 == 1 ? 2 : 3]);
  chat.visible = true;
  --t.blinkCount;
}

namespace {

// The turn ran out while auto-play is on: the hint engine picks the play.
void AutoPlayTurn(Table& t) {
  if (t.lastPlay.lastPlayGroupSize == 0) {
    PromptLead(t, t.handCardTop);
  } else if (PromptFollow(t, t.lastPlay.lastPlayGroupSize, t.lastPlay.lastPlayCardCount,
                          t.lastPlay.lastPlayCards, t.handCardTop,
                          t.ownPlaySent) == PromptOutcome::Passed) {
    t.turnOpen = false;
    t.canAct = false;
  }
  PlaySelection(t);
}

// The turn ran out without auto-play: the lowest card goes out when we
// lead, otherwise we pass; too many of these in a row hand the turns to
// auto-play.
void TimedOutTurn(Table& t) {
  ++t.timeoutCount;
  const SeatRecord& own = t.seats[0];
  if (t.mustLead) {
    const int last = own.cardCount - 1;
    const int picture = last >= 0 && last < kHandSize ? own.handSlots[last].pictureIndex : -1;
    if (IsPictureIndex(picture)) {
      Widget& card = t.window.w(kHandPictures, picture);
      card.top = t.handCardTop - 0.2 * card.height;
      PlaySelection(t);
    }
  } else {
    Frame pass = PassFrame(t.ownSeatBit());
    SendFrame(t, pass);
  }
  if (t.timeoutCount == t.maxTimeouts) {
    t.timeoutAutoPlay = true;
    t.autoPlay = true;
    t.window.minimised = true;
    MinimizeLobby(t);
    t.timeoutCount = 0;
  }
}

}  // namespace

void TurnCountdown(Table& t) {
  if (t.countdown >= 1) {
    --t.countdown;
    if (t.countdown >= 0) ShowCountdownNumber(t);
    if (t.countdown < 6) PlayCountdownWarning(t);
    return;
  }
  for (int i = 0; i <= 2; ++i) t.window.w("Operation", i).visible = false;
  if (t.myTurn) {
    LowerHand(t);
    if (t.autoPlay) {
      AutoPlayTurn(t);
    } else {
      TimedOutTurn(t);
    }
    if (t.ended) return;
  }
  t.canAct = false;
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
