// The leave dialog `frmExit` and the removal dialog `frmOtherExit`.
#include <string>

#include "settlement/settlement_windows.h"
#include "table/table_state.h"
#include "transport/connection.h"
#include "transport/leave.h"
#include "transport/lobby_link.h"
#include "transport/pump.h"
#include "ui/pictures.h"

namespace vorlan {
namespace {

constexpr int kDialogWidth = 320, kDialogHeight = 200;
constexpr int kDialogBackground = 450;

void Place(Widget& w, WidgetKind kind, double left, double top, double width, double height) {
  w.kind = kind;
  w.left = left;
  w.top = top;
  w.width = width;
  w.height = height;
}

// Background and caption of both dialogs; their texts are kept.
void SetUpDialog(Form& f) {
  f.caption = "退出";
  f.width = kDialogWidth * kTwipsPerPixel;
  f.height = kDialogHeight * kTwipsPerPixel;
  f.alpha = 200;
  Widget& back = f.w("Back");
  Place(back, WidgetKind::Picture, 0, 0, kDialogWidth, kDialogHeight);
  back.picture = kDialogBackground;
  back.stretch = true;
  back.z = -1000;
  Widget& caption = f.w("Caption");
  Place(caption, WidgetKind::Label, 14, 4, 120, 22);
  caption.caption = "退出";
  caption.color = Color{255, 255, 255};
  caption.fontSize = 11;
}

Form& LeaveDialog(Table& t) {
  Form& f = t.forms["frmExit"];
  if (f.find("Back")) return f;
  SetUpDialog(f);
  Widget& question = f.w("Label1");
  Place(question, WidgetKind::Label, 40, 52, 250, 26);
  question.caption = "您真的要退出吗？";
  question.fontSize = 12;
  question.color = Color{90, 50, 20};
  Widget& warning = f.w("Label2");
  Place(warning, WidgetKind::Label, 40, 88, 260, 24);
  warning.color = Color{200, 0, 0};
  Place(f.w("pbCloseMe"), WidgetKind::Picture, 70, 145, 65, 30);
  Place(f.w("pbCancel"), WidgetKind::Picture, 185, 145, 65, 30);
  LoadResourcePicture(t, f.w("pbCloseMe"), t.pictures.dialog[0]);
  LoadResourcePicture(t, f.w("pbCancel"), t.pictures.dialog[2]);
  f.w("pbCloseMe").stretch = f.w("pbCancel").stretch = true;
  return f;
}

Form& RemovalDialog(Table& t) {
  Form& f = t.forms["frmOtherExit"];
  if (f.find("Back")) return f;
  SetUpDialog(f);
  Widget& text = f.w("Label1");
  const std::string kept = text.caption;
  Place(text, WidgetKind::Label, 30, 46, 260, 80);
  text.caption = kept;
  text.fontSize = 11;
  text.color = Color{90, 50, 20};
  Place(f.w("imgOK"), WidgetKind::Picture, 70, 145, 70, 30);
  Place(f.w("imgCancel"), WidgetKind::Picture, 180, 145, 70, 30);
  LoadResourcePicture(t, f.w("imgOK"), t.pictures.dialog[0]);
  LoadResourcePicture(t, f.w("imgCancel"), t.pictures.dialog[2]);
  return f;
}

// The table is empty now: back to the lobby, or the end without one.
void BackToLobby(Table& t) {
  if (LobbyExists(t)) {
    t.window.minimised = true;
    ReturnToLobby(t);
  } else {
    EndProgram(t, kExitNoLobby);
  }
}

}  // namespace

void ShowLeaveDialog(Table& t, LeaveTrigger trigger) {
  Form& f = LeaveDialog(t);
  if (f.visible) {
    f.Hide();
    return;
  }
  f.CentreOver(t.window);
  Widget& warning = f.w("Label2");
  warning.visible = true;
  if (t.handRunning && !t.args.watchingMode) {
    warning.caption = "游戏正在进行，逃跑会扣分！";
  } else if (t.leaveIsFree || !t.gameStarted) {
    warning.visible = false;
  } else {
    warning.caption = trigger == LeaveTrigger::EscapeKey ? "本局未结束，逃跑会扣分"
                                                         : "本局未结束，退出会扣分！";
  }
  f.Show();
}

void LeaveDialogLeave(Table& t) {
  t.handRunning = false;
  if (t.platform.socket.State() == SocketState::Connected) {
    DisableJob(t, kJobMonitor, true);
    LeaveTable(t);
    if (t.ended) return;
  }
  t.tableReady = false;
  TeardownSession(t);
  if (t.ended) return;
  ClearHandState(t);
  ResetTableForHand(t);
  BackToLobby(t);
  t.window.w("OK", 0).picture = 0;
  t.forms["frmExit"].Hide();
}

void LeaveDialogStay(Table& t) { t.forms["frmExit"].Hide(); }

void RemovalDialogOk(Table& t) {
  t.tableReady = false;
  TeardownSession(t);
  if (t.ended) return;
  ClearHandState(t);
  ResetTableForHand(t);
  t.forms["frmOtherExit"].Hide();
  BackToLobby(t);
  t.window.w("OK", 0).picture = 0;
}

void RemovalDialogCancel(Table& t) {
  t.sessionEnded = true;
  t.forms["frmOtherExit"].Hide();
}

// Lays out the removal dialog before it is first shown, keeping its text.
void PrepareRemovalDialog(Table& t) { RemovalDialog(t); }

}  // namespace vorlan
