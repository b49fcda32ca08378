// Hand results and the end of a session by the server.
#include "table/handlers.h"
#include "table/table_state.h"
#include "transport/pump.h"
#include "ui/ticker.h"

namespace vorlan {

// The settlement comes with the score board; until then a hand result
// changes nothing but the session token.
void OnHandResult(Table&, const Frame&) {}

void OnSessionEnded(Table& t, const Frame& f) {
  t.handRunning = false;
  DisableJob(t, kJobReadyCountdown);
  t.gameStarted = false;
  t.sessionEnded = true;
  Form& dialog = t.forms["frmOtherExit"];
  dialog.w("Label1").kind = WidgetKind::Label;
  dialog.w("Label1").caption = ReadGbkText(f, 16, 200);
  DisableJob(t, kJobMonitor, true);
  t.tableReady = false;
  EndSessionByServer(t);
}

void EndSessionByServer(Table& t) {
  for (int p = 1; p < kSeats; ++p) {
    t.window.w("OK", p).visible = false;
    t.window.w("Tou", p).picture = 0;
    t.window.w("Sysmsg", 0).items.clear();
    ClearPlayer(t, p);
  }
  t.platform.socket.Close();
  if (!t.window.minimised) {
    t.forms["Hero"].Show();
    t.forms["Score"].Show();
  }
  // The table does not react during this pause.
  t.platform.loop.Sleep(2000);
  ResetRings(t);
  t.playerCount = 0;
  Form& dialog = t.forms["frmOtherExit"];
  dialog.caption = "退出";
  dialog.CentreOver(t.window);
  dialog.topmost = true;
  dialog.Show();
}

}  // namespace vorlan
