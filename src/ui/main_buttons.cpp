#include "ui/main_buttons.h"

#include "play/play_action.h"
#include "settlement/settlement_windows.h"
#include "table/clock.h"
#include "table/handlers.h"
#include "table/table_state.h"
#include "transport/lobby_link.h"
#include "transport/pump.h"
#include "ui/pictures.h"

namespace vorlan {
namespace {

constexpr const char* kInfoPage = "https://vorlan.example/gameinfo/vrl/index.php";

int MainEntry(const Table& t, int i) {
  if (i <= 1) return 2 * i;
  if (i == 2) return (t.startButtonFirst && t.handRecordNumber < 1) ? 4 : 6;
  return 2 * i + 2;
}

void SetButtonPicture(Table& t, int i, bool hover) {
  LoadResourcePicture(t, t.window.w("AnNiu", i), MainButtonPicture(t, i, hover));
}

void HideSatellites(Table& t) {
  for (const char* name : {"huifu", "Hero", "Score", "Talk", "VosSet"}) t.forms[name].Hide();
}

}  // namespace

int MainButtonPicture(const Table& t, int i, bool hover) {
  if (i < 0 || i >= kMainButtons) return 0;
  return t.pictures.mainButtons[MainEntry(t, i) + (hover ? 1 : 0)];
}

void ShowMainButtons(Table& t) {
  for (int i = 0; i < kMainButtons; ++i) {
    t.mainButtonHover[i] = false;
    SetButtonPicture(t, i, false);
    t.window.BringToFront("AnNiu", i);
  }
}

void ResetStartButton(Table& t) {
  t.startButtonPressed = false;
  SetButtonPicture(t, 2, false);
}

void RestoreButtonPictures(Table& t) {
  for (int i = 0; i < kMainButtons; ++i) {
    if (!t.mainButtonHover[i]) continue;
    t.mainButtonHover[i] = false;
    SetButtonPicture(t, i, false);
  }
  for (int i = 0; i < 3; ++i) {
    if (!t.playButtonHover[i]) continue;
    t.playButtonHover[i] = false;
    LoadResourcePicture(t, t.window.w("Operation", i), t.pictures.playButtons[3 * i]);
  }
  OnTableSurfaceHover(t);
}

void BossKey(Table& t) {
  for (const char* name : {"Information", "VosSet", "frmExit", "ChuPai"}) t.forms[name].Hide();
  HideSatellites(t);
  t.autoPlay = true;
  t.turnSeconds = 0;
  t.timeoutAutoPlay = true;
  t.window.minimised = true;
  MinimizeLobby(t);
}

void MainButtonClick(Table& t, int i) {
  t.forms["ChuPai"].Hide();
  switch (i) {
    case 2:
      if (t.sessionEnded) {
        t.tableReady = false;
        ClearHandState(t);
        ResetTableForHand(t);
        if (LobbyExists(t)) {
          t.window.minimised = true;
          ReturnToLobby(t);
        } else {
          EndProgram(t, kExitNoLobby);
        }
        return;
      }
      t.startButtonFirst = false;
      if (t.startButtonPressed) return;
      LoadResourcePicture(t, t.window.w("AnNiu", 2), t.pictures.mainButtons[6]);
      t.window.w("OK", 0).visible = true;
      t.window.BringToFront("OK", 0);
      DisableJob(t, kJobReadyCountdown);
      HideCountdown(t);
      t.startButtonPressed = true;
      if (!t.tableReady) {
        ResetTableForHand(t);
        ClearHandState(t);
        t.tableReady = true;
      }
      // Pressed while a hand runs the button has nothing to send.
      if (!t.handRunning) {
        Frame ready = MakeFrame(MsgType::TableNotice);
        ready[kSeatByte] = t.ownSeatBit();
        ready[kSubCodeByte] = 1;
        SendFrame(t, ready);
      }
      if (t.seatPanelArmed && t.randomSeatMode) StartSeatAnimation(t);
      return;
    case 4:
      t.window.minimised = true;
      t.forms["huifu"].Hide();
      HideSatellites(t);
      BossKey(t);
      return;
    case 5:
      ToggleScoreWindow(t);
      return;
    case 6:
      ToggleHeroWindow(t);
      return;
    case 7:
      t.platform.browser.OpenExternal(kInfoPage);
      return;
    case 8:
      ShowLeaveDialog(t, LeaveTrigger::ExitButton);
      if (t.forms["frmExit"].visible) {
        for (const char* name : {"Hero", "Score", "Talk", "VosSet", "huifu"}) t.forms[name].Hide();
      }
      return;
    default:
      return;  // chat (0, 1) and sound settings (3) come with their windows
  }
}

void RegisterMainButtonInput(Table& t) {
  t.input.OnMouse("Table", "AnNiu", [](Table& t, int i, const MouseEvent& e) {
    if (i < 0 || i >= kMainButtons) return;
    if (e.kind == MouseEvent::Kind::Move) {
      if (!t.mainButtonHover[i]) {
        t.mainButtonHover[i] = true;
        SetButtonPicture(t, i, true);
      }
    } else if (e.kind == MouseEvent::Kind::Press && e.button == MouseButton::Left) {
      MainButtonClick(t, i);
    }
  });
  auto restore = [](Table& t, int, const MouseEvent& e) {
    if (e.kind == MouseEvent::Kind::Move) RestoreButtonPictures(t);
  };
  t.input.OnMouse("Table", "imgDilan", restore);
  t.input.OnMouse("Table", "imgDinglan", [](Table& t, int, const MouseEvent& e) {
    if (e.kind == MouseEvent::Kind::Move) t.forms["Information"].Hide();
  });
  t.input.OnMouse("Table", "Pic1", [](Table& t, int, const MouseEvent& e) {
    if (e.kind == MouseEvent::Kind::Move) {
      RestoreButtonPictures(t);
      t.forms["ChuPai"].Hide();
      return;
    }
    if (e.kind != MouseEvent::Kind::Press) return;
    // A right click on the table plays the raised cards in the user's turn;
    // while the connection is down it does nothing at all.
    if (e.button == MouseButton::Right && t.canAct && t.turnOpen) {
      if (!t.countdownsEnabled) return;
      PlaySelection(t);
    }
    for (const char* name : {"Score", "Hero", "Talk", "ChuPai"}) t.forms[name].Hide();
  });
}

void ShuffleTick(Table& t) {
  ++t.activity;
  t.seatAnimationStep = (t.seatAnimationStep + 1) % 4;
  t.window.w("LblShuffle").caption = kShuffleTexts[t.seatAnimationStep];
}

}  // namespace vorlan
