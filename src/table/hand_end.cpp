// Hand results and the end of a session by the server.
#include <string>

#include "props/prop_boxes.h"
#include "props/prop_host.h"
#include "protocol/messages.h"
#include "settlement/settlement.h"
#include "settlement/settlement_windows.h"
#include "table/clock.h"
#include "table/handlers.h"
#include "table/seats.h"
#include "transport/pump.h"
#include "ui/model/widget_names.h"
#include "ui/ticker.h"
#include "ui/widget_sets.h"

namespace vorlan {

void OnHandResult(Table& t, const Frame& f) {
  // Until the next deal, prop requests are parked and user-left messages
  // wait until the board has been shown.
  if (!t.link.deferUserLeft) {
    t.link.parked.fill(ParkedRequest{.waiting = true});
    t.link.deferUserLeft = true;
  }
  HideCountdown(t);
  DisableJob(t.link, kJobTurnCountdown, true);
  t.table.handRunning = false;
  Form& score = ScoreWindow(t);
  for (int list = 0; list < 2 * kSeats; ++list) score.w(kScoreColumns, list).items.clear();
  for (int p = 1; p < kSeats; ++p) {
    const char* set = CardSetName(p);
    for (int i = 0; i < kHandSize; ++i) t.window.w(set, i).visible = false;
  }
  // With the prop plug-in ready the sixth frame waits for its prizes.
  if (t.settlement.resultFramesSeen > 4 && PropsReady(t)) {
    BeginPropSettlement(t, f);
  } else {
    SettleHand(t, f);
  }
  t.table.playerCount = 0;
}

void OnSessionEnded(Table& t, const Frame& f) {
  t.table.handRunning = false;
  DisableJob(t.link, kJobReadyCountdown);
  t.table.gameStarted = false;
  t.table.sessionEnded = true;
  Form& dialog = t.forms[kRemovalWindow];
  dialog.w(kDialogText).kind = WidgetKind::Label;
  dialog.w(kDialogText).caption = DecodeSessionEnded(f).text;
  DisableJob(t.link, kJobMonitor, true);
  t.table.tableReady = false;
  RequestPropClose(t);
  EndSessionByServer(t);
}

void EndSessionByServer(Table& t) {
  for (int p = 1; p < kSeats; ++p) {
    t.window.w(kReadyMark, p).visible = false;
    t.window.w(kPortrait, p).picture = 0;
    t.window.w(kTicker, 0).items.clear();
    ClearPlayer(t, p);
  }
  t.platform.socket.Close();
  if (!t.window.minimised) {
    HeroWindow(t).CentreOver(t.window);
    HeroWindow(t).Show();
    ScoreWindow(t).CentreOver(t.window);
    ScoreWindow(t).Show();
  }
  // The table does not react during this pause.
  t.platform.loop.Sleep(2000);
  ResetRings(t.link);
  t.table.playerCount = 0;
  Form& dialog = t.forms[kRemovalWindow];
  dialog.caption = "退出";
  dialog.CentreOver(t.window);
  dialog.topmost = true;
  dialog.Show();
  // A settlement under way closes the prop plug-in when it is done.
  RequestPropClose(t);
}

}  // namespace vorlan
