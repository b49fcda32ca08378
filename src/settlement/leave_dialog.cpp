// The leave dialog `frmExit` and the removal dialog `frmOtherExit`.
#include <string>

#include "props/prop_host.h"
#include "settlement/settlement_windows.h"
#include "table/seats.h"
#include "transport/pump.h"
#include "ui/model/widget_names.h"
#include "ui/pictures.h"
#include "ui/satellite_window.h"

namespace vorlan {
namespace {

constexpr int kDialogWidth = 320, kDialogHeight = 200;
constexpr int kDialogBackground = 450;

// Background and caption of both dialogs; their texts are kept.
void SetUpDialog(Form& f) {
  SetUpSatelliteFrame(f, "退出", kDialogBackground, kDialogWidth, kDialogHeight);
}

// Built on first use; a form that already has its background widget is returned as it stands, so
// the layout below runs once.
Form& LeaveDialog(Table& t) {
  Form& f = t.forms[kLeaveWindow];
  if (f.find(kWindowBackground)) return f;
  SetUpDialog(f);
  Widget& question = f.w(kDialogText);
  PlaceWidget(question, WidgetKind::Label, 40, 52, 250, 26);
  question.caption = "您真的要退出吗？";
  question.fontSize = 12;
  question.color = Color{90, 50, 20};
  Widget& warning = f.w(kDialogNote);
  PlaceWidget(warning, WidgetKind::Label, 40, 88, 260, 24);
  warning.color = Color{200, 0, 0};
  PlaceWidget(f.w(kLeaveButton), WidgetKind::Picture, 70, 145, 65, 30);
  PlaceWidget(f.w(kStayButton), WidgetKind::Picture, 185, 145, 65, 30);
  // dialog[0] and dialog[2] give the leave and stay buttons the same pictures as the removal
  // dialog's confirm and cancel buttons.
  LoadResourcePicture(t, f.w(kLeaveButton), t.ui.pictures.dialog[0]);
  LoadResourcePicture(t, f.w(kStayButton), t.ui.pictures.dialog[2]);
  f.w(kLeaveButton).stretch = f.w(kStayButton).stretch = true;
  return f;
}

Form& RemovalDialog(Table& t) {
  Form& f = t.forms[kRemovalWindow];
  if (f.find(kWindowBackground)) return f;
  SetUpDialog(f);
  Widget& text = f.w(kDialogText);
  // The caption is saved and put back around PlaceWidget, so a text given before the first layout
  // survives it.
  const std::string kept = text.caption;
  PlaceWidget(text, WidgetKind::Label, 30, 46, 260, 80);
  text.caption = kept;
  text.fontSize = 11;
  text.color = Color{90, 50, 20};
  PlaceWidget(f.w(kRemovalOk), WidgetKind::Picture, 70, 145, 70, 30);
  PlaceWidget(f.w(kRemovalCancel), WidgetKind::Picture, 180, 145, 70, 30);
  LoadResourcePicture(t, f.w(kRemovalOk), t.ui.pictures.dialog[0]);
  LoadResourcePicture(t, f.w(kRemovalCancel), t.ui.pictures.dialog[2]);
  return f;
}

}  // namespace

void ShowLeaveDialog(Table& t, LeaveTrigger trigger) {
  // This runs before the toggle, so it also happens when the call only hides the dialog.
  PropBankState(t, 2);
  Form& f = LeaveDialog(t);
  // A second call while the dialog shows closes it.
  if (f.visible) {
    f.Hide();
    return;
  }
  f.CentreOver(t.window);
  Widget& warning = f.w(kDialogNote);
  warning.visible = true;
  // A running hand gives the first warning unless in watching mode. Otherwise the note hides when
  // leaving costs nothing or no game has started, and in the remaining case its wording depends on
  // whether Escape opened the dialog.
  if (t.table.handRunning && !t.link.args.watchingMode) {
    warning.caption = "游戏正在进行，逃跑会扣分！";
  } else if (t.table.leaveIsFree || !t.table.gameStarted) {
    warning.visible = false;
  } else {
    warning.caption = trigger == LeaveTrigger::EscapeKey ? "本局未结束，逃跑会扣分"
                                                         : "本局未结束，退出会扣分！";
  }
  f.Show();
}

void LeaveDialogLeave(Table& t) {
  // Any step from here on may end the table; each check of t.ended stops before the rest touches a
  // finished table.
  PropStoreBeforeLeaving(t);
  if (t.ended) return;
  t.table.handRunning = false;
  // The monitor job is disabled and the table is told only over a live connection.
  if (t.platform.socket.State() == SocketState::Connected) {
    DisableJob(t.link, kJobMonitor, true);
    t.hooks.leaveTable(t);
    if (t.ended) return;
  }
  t.table.tableReady = false;
  t.hooks.teardownSession(t);
  if (t.ended) return;
  ClearHandState(t);
  ResetTableForHand(t);
  t.hooks.backToLobbyOrEnd(t);
  t.window.w(kReadyMark, 0).picture = 0;
  t.forms[kLeaveWindow].Hide();
}

void LeaveDialogStay(Table& t) { t.forms[kLeaveWindow].Hide(); }

// Takes the same way back as leaving, but with no prop store step and no message to the table, and
// it hides the dialog before going back to the lobby.
void RemovalDialogOk(Table& t) {
  t.table.tableReady = false;
  t.hooks.teardownSession(t);
  if (t.ended) return;
  ClearHandState(t);
  ResetTableForHand(t);
  t.forms[kRemovalWindow].Hide();
  t.hooks.backToLobbyOrEnd(t);
  t.window.w(kReadyMark, 0).picture = 0;
}

void RemovalDialogCancel(Table& t) {
  // Cancelling only marks the session ended; nothing is torn down.
  t.table.sessionEnded = true;
  t.forms[kRemovalWindow].Hide();
}

// Lays out the removal dialog before it is first shown, keeping its text.
void PrepareRemovalDialog(Table& t) { RemovalDialog(t); }

}  // namespace vorlan
