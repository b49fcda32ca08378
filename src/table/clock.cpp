#include "table/clock.h"

#include <string>

#include "play/hand_view.h"
#include "play/hint_action.h"
#include "play/play_action.h"
#include "props/prop_host.h"
#include "protocol/messages.h"
#include "sound/effects.h"
#include "table/seats.h"
#include "transport/pump.h"
#include "ui/main_buttons.h"
#include "ui/model/widget_names.h"
#include "ui/pictures.h"

namespace vorlan {

void HideCountdown(Table& t) {
  t.window.w(kClockFace).visible = false;
  t.window.w(kClockNumber).visible = false;
}

void ShowCountdownNumber(Table& t) {
  Widget& number = t.window.w(kClockNumber);
  number.caption = std::to_string(t.table.countdown);
  number.color = t.table.countdown < 6 ? Color{255, 0, 0} : Color{0, 255, 0};
}

void ChatButtonBlink(Table& t) {
  // Main button 1 is the chat button: entry 2 its normal picture, 3 the lit one.
  Widget& chat = t.window.w(kMainButton, 1);
  if (t.ui.blinkCount < 1) {
    LoadResourcePicture(t, chat, t.ui.pictures.mainButtons[2]);
    chat.visible = true;
    DisableJob(t.link, kJobBlink, true);
    return;
  }
  LoadResourcePicture(t, chat, t.ui.pictures.mainButtons[t.ui.blinkCount % 2 == 1 ? 2 : 3]);
  chat.visible = true;
  --t.ui.blinkCount;
}

namespace {

// The turn ran out while auto-play is on: the hint engine picks the play.
void AutoPlayTurn(Table& t) {
  if (t.play.lastPlay.lastPlayGroupSize == 0) {
    PromptLead(t, t.play.handCardTop);
  } else if (PromptFollow(t, t.play.lastPlay.lastPlayGroupSize, t.play.lastPlay.lastPlayCardCount,
                          t.play.lastPlay.lastPlayCards, t.play.handCardTop,
                          t.play.ownPlaySent) == PromptOutcome::Passed) {
    t.play.turnOpen = false;
    t.play.canAct = false;
  }
  PlaySelection(t);
}

// The turn ran out without auto-play: the lowest card goes out when we
// lead, otherwise we pass; too many of these in a row hand the turns to
// auto-play.
void TimedOutTurn(Table& t) {
  ++t.table.timeoutCount;
  const SeatRecord& own = t.table.seats[0];
  if (t.table.mustLead) {
    const int last = own.cardCount - 1;
    const int picture = last >= 0 && last < kHandSize ? own.handSlots[last].pictureIndex : -1;
    if (IsPictureIndex(picture)) {
      Widget& card = t.window.w(kHandPictures, picture);
      card.top = t.play.handCardTop - 0.2 * card.height;
      PlaySelection(t);
    }
  } else {
    Frame pass = PassFrame(t.table.ownSeatBit());
    SendFrame(t.link, pass);
  }
  if (t.table.timeoutCount == t.table.maxTimeouts) {
    t.table.timeoutAutoPlay = true;
    t.table.autoPlay = true;
    PropKeyDown(t, kKeyF1);
    t.window.minimised = true;
    t.hooks.minimizeLobby(t);
    t.table.timeoutCount = 0;
  }
}

}  // namespace

void TurnCountdown(Table& t) {
  if (t.table.countdown >= 1) {
    --t.table.countdown;
    if (t.table.countdown >= 0) ShowCountdownNumber(t);
    // The warning is for the user: other seats' turns count down quietly.
    if (t.table.countdown < 6 && t.table.myTurn) PlayCountdownWarning(t);
    return;
  }
  for (int i = 0; i <= 2; ++i) t.window.w(kActionButton, i).visible = false;
  if (t.table.myTurn) {
    LowerHand(t);
    if (t.table.autoPlay) {
      AutoPlayTurn(t);
    } else {
      TimedOutTurn(t);
    }
    if (t.ended) return;
  }
  t.play.canAct = false;
  HideCountdown(t);
  t.table.countdown = t.table.turnSeconds;
  DisableJob(t.link, kJobTurnCountdown);
}

void ReadyCountdown(Table& t) {
  if (t.table.countdown > 0) {
    --t.table.countdown;
    ShowCountdownNumber(t);
    return;
  }
  HideCountdown(t);
  if (!t.table.tableReady) {
    ResetStartButton(t);
    ResetTableForHand(t);
    ClearHandState(t);
    t.table.tableReady = true;
  }
  Frame ready = ReadyFrame(t.table.ownSeatBit());
  SendFrame(t.link, ready);
  t.forms[kLeaveWindow].Hide();
  DisableJob(t.link, kJobReadyCountdown);
}

}  // namespace vorlan
