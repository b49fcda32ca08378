/*
 * Drives the table window's nine main buttons. It picks each button's normal or hover picture from
 * the picture table, sends each click to its action, and registers the mouse handlers that set and
 * clear hovers. Hover state lives in `mainButtonHover` and `playButtonHover`. A Move over a button
 * sets its flag and hover picture, and a Move over the bottom bar or the table backdrop restores
 * every flagged button. The Start button's picture also depends on `startButtonFirst`,
 * `startButtonPressed` and the hand record number.
 */
#include "ui/main_buttons.h"

#include "chat/chat_send.h"
#include "chat/speech_bubble.h"
#include "chat/talk_window.h"
#include "play/play_action.h"
#include "props/prop_host.h"
#include "protocol/messages.h"
#include "settlement/settlement_windows.h"
#include "sound/sound_settings.h"
#include "table/clock.h"
#include "table/handlers.h"
#include "table/seats.h"
#include "transport/pump.h"
#include "ui/model/widget_names.h"
#include "ui/pictures.h"
#include "ui/web_panes.h"
#include "ui/window_chrome.h"

namespace vorlan {
namespace {

// Gives the index of button i's normal picture in `mainButtons`; its hover picture is the next
// entry. For example 0→0, 1→2, 3→8 and 8→18. Button 2 owns two pairs: 4/5 while `startButtonFirst`
// is set and `handRecordNumber` is below 1, and 6/7 otherwise.
int MainEntry(const Table& t, int i) {
  if (i <= 1) return 2 * i;
  if (i == 2) return (t.ui.startButtonFirst && t.settlement.handRecordNumber < 1) ? 4 : 6;
  return 2 * i + 2;
}

void SetButtonPicture(Table& t, int i, bool hover) {
  LoadResourcePicture(t, t.window.w(kMainButton, i), MainButtonPicture(t, i, hover));
}

void HideSatellites(Table& t) {
  for (const char* name :
       {kPhraseWindow, kHeroWindow, kScoreWindow, kTalkWindow, kSoundSettingsWindow})
    t.forms[name].Hide();
}

}  // namespace

int MainButtonPicture(const Table& t, int i, bool hover) {
  // An index outside 0..8 gives 0, the number of no picture.
  if (i < 0 || i >= kMainButtons) return 0;
  return t.ui.pictures.mainButtons[MainEntry(t, i) + (hover ? 1 : 0)];
}

void ShowMainButtons(Table& t) {
  for (int i = 0; i < kMainButtons; ++i) {
    t.ui.mainButtonHover[i] = false;
    SetButtonPicture(t, i, false);
    // Each button gets a new highest z in turn, so all buttons sit in front of the other widgets,
    // with button 8 frontmost.
    t.window.BringToFront(kMainButton, i);
  }
}

void ResetStartButton(Table& t) {
  t.ui.startButtonPressed = false;
  // With the pressed flag cleared, button 2 shows entry 4 or 6, as MainEntry chooses, without
  // hover.
  SetButtonPicture(t, 2, false);
}

void RestoreButtonPictures(Table& t) {
  // Only flagged buttons are reloaded, so repeated Moves over the backdrop cost nothing once the
  // hovers are clear.
  for (int i = 0; i < kMainButtons; ++i) {
    if (!t.ui.mainButtonHover[i]) continue;
    t.ui.mainButtonHover[i] = false;
    SetButtonPicture(t, i, false);
  }
  for (int i = 0; i < 3; ++i) {
    if (!t.ui.playButtonHover[i]) continue;
    t.ui.playButtonHover[i] = false;
    // Play button i's normal picture is entry 3*i of `playButtons`.
    LoadResourcePicture(t, t.window.w(kActionButton, i), t.ui.pictures.playButtons[3 * i]);
  }
  OnTableSurfaceHover(t);
}

void BossKey(Table& t) {
  for (const char* name :
       {kPlayerInfoWindow, kSoundSettingsWindow, kLeaveWindow, kIllegalPlayWindow})
    t.forms[name].Hide();
  HideSatellites(t);
  t.table.autoPlay = true;
  // The turn time drops to 0 together with both auto-play flags, before the window is marked
  // minimised and the lobby hook runs.
  t.table.turnSeconds = 0;
  t.table.timeoutAutoPlay = true;
  // The key itself reaches the plug-in with the other function keys.
  t.window.minimised = true;
  HideBubbles(t);
  t.hooks.minimizeLobby(t);
}

namespace {

// Ready for the next hand; once the server has ended the session, back to
// the lobby instead.
void StartButtonClick(Table& t) {
  // An ended session wins over the pressed state: even a pressed button clears the hand, drops
  // tableReady and goes back to the lobby.
  if (t.table.sessionEnded) {
    t.table.tableReady = false;
    ClearHandState(t);
    ResetTableForHand(t);
    t.hooks.backToLobbyOrEnd(t);
    return;
  }
  // This is cleared before the pressed check, so any click, even a repeated one, makes later
  // resets pick pair 6/7.
  t.ui.startButtonFirst = false;
  // A second press before ResetStartButton does nothing more.
  if (t.ui.startButtonPressed) return;
  LoadResourcePicture(t, t.window.w(kMainButton, IndexOf(MainButton::Start)),
                      t.ui.pictures.mainButtons[6]);
  t.window.w(kReadyMark, 0).visible = true;
  t.window.BringToFront(kReadyMark, 0);
  DisableJob(t.link, kJobReadyCountdown);
  HideCountdown(t);
  t.ui.startButtonPressed = true;
  // The table is reset only on the first ready after tableReady was cleared; later presses keep
  // it.
  if (!t.table.tableReady) {
    ResetTableForHand(t);
    ClearHandState(t);
    t.table.tableReady = true;
  }
  // Pressed while a hand runs the button has nothing to send.
  if (!t.table.handRunning) {
    Frame ready = ReadyFrame(t.table.ownSeatBit());
    SendFrame(t.link, ready);
  }
  // The seat animation needs both the armed seat panel and random seating.
  if (t.table.seatPanelArmed && t.table.randomSeatMode) StartSeatAnimation(t);
}

void LeaveButtonClick(Table& t) {
  ShowLeaveDialog(t, LeaveTrigger::ExitButton);
  // Satellites are hidden only if the leave window actually came up; the bubbles close either way.
  if (t.forms[kLeaveWindow].visible) HideSatellites(t);
  CloseBubbles(t);
}

}  // namespace

void MainButtonClick(Table& t, MainButton button) {
  // Every main button closes the illegal-play notice before its own action runs.
  t.forms[kIllegalPlayWindow].Hide();
  switch (button) {
    case MainButton::SendChat:
      SendTypedChat(t, /*byEnter=*/false);
      return;
    case MainButton::ChatHistory:
      t.forms[kPhraseWindow].Hide();
      ToggleTalkWindow(t);
      return;
    case MainButton::Start:
      StartButtonClick(t);
      return;
    case MainButton::SoundSettings:
      ShowSoundSettings(t);
      return;
    case MainButton::Hide:
      t.window.minimised = true;
      t.forms[kPhraseWindow].Hide();
      HideSatellites(t);
      BossKey(t);
      return;
    case MainButton::ScoreBoard:
      ToggleScoreWindow(t);
      PropBankState(t, 2);
      return;
    case MainButton::HeroList:
      ToggleHeroWindow(t);
      PropBankState(t, 2);
      return;
    case MainButton::InfoPage:
      // Nothing opens when InfoPageAddress yields no address.
      if (auto page = InfoPageAddress(t.ui.infoSite)) t.platform.browser.OpenExternal(*page);
      return;
    case MainButton::Leave:
      LeaveButtonClick(t);
      return;
  }
}

void RegisterMainButtonInput(Table& t) {
  t.input.OnMouse(kTableWindow, kMainButton, [](Table& t, int i, const MouseEvent& e) {
    // The widget index doubles as the MainButton value, so the enum order must match the `AnNiu`
    // indices.
    if (i < 0 || i >= kMainButtons) return;
    if (e.kind == MouseEvent::Kind::Move) {
      // The flag makes a run of Moves load the hover picture only once, until
      // RestoreButtonPictures clears it.
      if (!t.ui.mainButtonHover[i]) {
        t.ui.mainButtonHover[i] = true;
        SetButtonPicture(t, i, true);
      }
    } else if (e.kind == MouseEvent::Kind::Press && e.button == MouseButton::Left) {
      MainButtonClick(t, static_cast<MainButton>(i));
    }
  });
  auto restore = [](Table& t, int, const MouseEvent& e) {
    if (e.kind == MouseEvent::Kind::Move) RestoreButtonPictures(t);
  };
  t.input.OnMouse(kTableWindow, kBottomBar, restore);
  // Moving over the top bar only hides the player-info window; the hovers stay.
  t.input.OnMouse(kTableWindow, kTopBar, [](Table& t, int, const MouseEvent& e) {
    if (e.kind == MouseEvent::Kind::Move) t.forms[kPlayerInfoWindow].Hide();
  });
  t.input.OnMouse(kTableWindow, kTableBackdrop, [](Table& t, int, const MouseEvent& e) {
    if (e.kind == MouseEvent::Kind::Move) {
      RestoreButtonPictures(t);
      RestoreTitleButtons(t);
      t.forms[kIllegalPlayWindow].Hide();
      return;
    }
    if (e.kind != MouseEvent::Kind::Press) return;
    // A right click on the table plays the raised cards in the user's turn;
    // while the connection is down it does nothing at all.
    if (e.button == MouseButton::Right && t.play.canAct && t.play.turnOpen) {
      // Returning here also skips the window hiding below.
      if (!t.table.countdownsEnabled) return;
      PlaySelection(t);
    }
    // Any other press, left or right, including a right click that played, hides these four
    // windows.
    for (const char* name : {kScoreWindow, kHeroWindow, kTalkWindow, kIllegalPlayWindow})
      t.forms[name].Hide();
  });
}

void ShuffleTick(Table& t) {
  ++t.activity;
  // The step cycles 0→1→2→3→0, and each step selects its entry of kShuffleTexts.
  t.table.seatAnimationStep = (t.table.seatAnimationStep + 1) % 4;
  t.window.w(kShuffleText).caption = kShuffleTexts[t.table.seatAnimationStep];
}

}  // namespace vorlan
