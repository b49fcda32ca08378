/*
 * Handles the login reply and lays out and drives the seat-change panel. OnLoginReply clears the
 * parked requests and per-session flags before it decodes anything, so even a refused login leaves
 * them reset. An accepted login turns the countdowns on, fills the ticker, takes the turn length
 * and timeout allowance, and opens the ad pane, whose address also gives the seat panel's address.
 * OnTableStatus lays out the clock, shuffle banner, its text and the seat browser from the wealth
 * icon while tableChangePending is set. StartSeatAnimation shows that panel and starts the shuffle
 * timer, and StopSeatPanel takes it all down.
 */
#include <string>

#include "protocol/messages.h"
#include "table/handlers.h"
#include "transport/lobby_link.h"
#include "ui/main_buttons.h"
#include "ui/model/widget_names.h"
#include "ui/ticker.h"
#include "ui/web_panes.h"

namespace vorlan {

namespace {
constexpr const char* kWelcomeLine = "欢迎光临 Vorlan 游戏中心 vorlan.example ！";
}

void OnLoginReply(Table& t, const Frame& f) {
  t.hooks.startKeepAlive(t);
  // Every parked request slot goes back to its default value, which drops anything held from
  // before the login.
  t.link.parked.fill(ParkedRequest{});
  t.link.deferUserLeft = false;
  t.table.dealSeen = false;
  t.table.timeoutAutoPlay = false;
  t.link.awaitingLoginReply = false;
  t.table.tableChangePending = true;

  const LoginReplyMsg reply = DecodeLoginReply(f);
  if (reply.result != LoginResult::kAccepted) {
    t.hooks.postToLobby(t, kLobbyConnecting);
    // A start failure picks the first text, and every other refusal picks the second.
    SetTickerLine(t, 0, reply.result == LoginResult::kStartFailed ? "启动游戏失败，请重新在大厅就座后进入游戏！"
                                    : "验证错误，请重新在大厅就座后进入游戏！");
    return;
  }
  t.table.countdownsEnabled = true;
  if (!t.table.dealSeen) t.hooks.postToLobby(t, kLobbyConnected);
  SetTickerLine(t, 0, "连接服务器成功！");
  SetTickerLine(t, 1, kWelcomeLine);
  SetTickerLine(t, 0, kWelcomeLine);
  SetTickerLine(t, 1, "打完一局（3盘为一局）才能退，否则按逃跑扣分！");
  t.link.reconnectAllowed = true;
  t.table.turnSeconds = reply.turnSeconds;
  t.table.maxTimeouts = static_cast<int16_t>(reply.allowedTimeouts);
  // Auto-play overrides the server's turn length with one second, as SetTurnSeconds does for each
  // report.
  if (t.table.autoPlay) t.table.turnSeconds = 1;
  t.table.adUrl = reply.adUrl;
  if (!t.table.adUrl.empty()) {
    OpenWebPane(t, kAdPane, t.table.adUrl);
    // The seat panel's address is the ad address with a suffix, so "x" gives "x.gamead". Without
    // an ad address, seatPanelUrl keeps whatever it held before.
    t.table.seatPanelUrl = t.table.adUrl + ".gamead";
  }
}

void StartSeatAnimation(Table& t) {
  Form& w = t.window;
  w.w(kShuffleBanner).visible = true;
  w.BringToFront(kShuffleBanner);
  w.w(kShuffleText).visible = true;
  w.BringToFront(kShuffleText);
  t.timers.shuffle->SetInterval(300);
  t.timers.shuffle->SetEnabled(true);
  w.w(kShuffleText).caption = kShuffleTexts[0];
  // The step restarts at 0 to match the first text set just above.
  t.table.seatAnimationStep = 0;
  t.table.seatAnimationRunning = true;
  OpenWebPane(t, kSeatPane, t.table.seatPanelUrl);
}

void StopSeatPanel(Table& t) {
  t.timers.shuffle->SetEnabled(false);
  t.window.w(kShuffleText).visible = false;
  t.window.w(kShuffleBanner).visible = false;
  t.table.seatPanelArmed = false;
  t.table.seatAnimationRunning = false;
  HideWebPane(t, kSeatPane);
}

void OnTableStatus(Table& t, const Frame& f) {
  const TableStatusMsg status = DecodeTableStatus(f);
  Form& w = t.window;
  // The layout runs once for each pending table change, and never in watching mode.
  if (t.table.tableChangePending && !t.link.args.watchingMode) {
    t.table.tableChangePending = false;
    if (status.randomSeats) t.table.randomSeatMode = true;
    const Widget& wealth = w.w(kWealthIcon);
    Widget& time = w.w(kClockFace);
    // The horizontal offset uses scaleY. For example, a wealth icon at left 800 with width 60 and
    // scaleY 1 puts the clock at 810, and 120 above the icon.
    time.left = wealth.left + wealth.width - 50 * t.ui.scaleY;
    time.top = wealth.top - 120 * t.ui.scaleY;
    Widget& number = w.w(kClockNumber);
    number.left = time.left + 48 * t.ui.scaleX;
    number.top = time.top + 5 * t.ui.scaleY;
    Widget& shuffle = w.w(kShuffleBanner);
    shuffle.left = time.left + time.width + 6 * t.ui.scaleY;
    shuffle.top = number.top + 2 * t.ui.scaleY;
    Widget& label = w.w(kShuffleText);
    label.left = shuffle.left;
    label.top = shuffle.top + 6 * t.ui.scaleY;
    Widget& pane = w.w(kSeatBrowser);
    pane.left = shuffle.left;
    pane.top = shuffle.top + shuffle.height;
    pane.width = shuffle.width;
    pane.height = 2 * shuffle.height;
    t.table.seatPanelArmed = true;
    if (status.seatChangeNow) StartSeatAnimation(t);
  }
  // Once leaveIsFree is true, status frames no longer change it. Values other than 0 or 1 leave
  // both flags as they are.
  if (!t.table.leaveIsFree) {
    if (status.leaveIsFree == 1) t.table.leaveIsFree = t.table.leaveIsFreeHeld = true;
    if (status.leaveIsFree == 0) t.table.leaveIsFree = t.table.leaveIsFreeHeld = false;
  }
  // With no multiplier set yet, the status frame's wealth is ignored, so a status can only update
  // a multiplier that is already nonzero.
  if (t.table.wealthMultiplier == 0) {
    w.w(kWealthIcon).visible = false;
    w.w(kWealthFactor).visible = false;
    return;
  }
  t.table.wealthMultiplier = static_cast<int32_t>(status.wealth);
  w.w(kWealthFactor).caption = std::to_string(t.table.wealthMultiplier);
  // Three-digit factors get the smaller font, so 150 shows at 12 and 99 at 16.
  w.w(kWealthFactor).fontSize = t.table.wealthMultiplier >= 100 ? 12 : 16;
}

}  // namespace vorlan
