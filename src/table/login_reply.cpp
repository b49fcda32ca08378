#include <string>

#include "table/handlers.h"
#include "transport/connection.h"
#include "transport/lobby_link.h"
#include "ui/ticker.h"

namespace vorlan {

namespace {
constexpr const char* kWelcomeLine = "欢迎光临 Vorlan 游戏中心 vorlan.example ！";
}

void OnLoginReply(Table& t, const Frame& f) {
  StartKeepAlive(t);
  t.holdA = t.holdB = false;
  t.heldRequestA.fill(0);
  t.heldRequestB.fill(0);
  t.deferUserLeft = false;
  t.dealSeen = false;
  t.timeoutAutoPlay = false;
  t.awaitingLoginReply = false;
  t.tableChangePending = true;

  const uint8_t result = f[kSubCodeByte];
  if (result != 1) {
    PostToLobby(t, kLobbyConnecting);
    SetTickerLine(t, 0, result == 2 ? "启动游戏失败，请重新在大厅就座后进入游戏！"
                                    : "验证错误，请重新在大厅就座后进入游戏！");
    return;
  }
  t.countdownsEnabled = true;
  if (!t.dealSeen) PostToLobby(t, kLobbyConnected);
  SetTickerLine(t, 0, "连接服务器成功！");
  SetTickerLine(t, 1, kWelcomeLine);
  SetTickerLine(t, 0, kWelcomeLine);
  SetTickerLine(t, 1, "打完一局（3盘为一局）才能退，否则按逃跑扣分！");
  t.reconnectAllowed = true;
  t.turnSeconds = f[11];
  t.maxTimeouts = static_cast<int16_t>(f[10] - 1);
  if (t.autoPlay) t.turnSeconds = 1;
  t.adUrl = ReadByteText(f, 16, 100);
  if (!t.adUrl.empty()) {
    t.platform.browser.Navigate(1, t.adUrl);
    t.platform.browser.SetVisible(1, true);
    t.seatPanelUrl = t.adUrl + ".gamead";
  }
}

void StartSeatAnimation(Table& t) {
  Form& w = t.window;
  w.w("ImgShuffle").visible = true;
  w.BringToFront("ImgShuffle");
  w.w("LblShuffle").visible = true;
  w.BringToFront("LblShuffle");
  t.timerShuffle->SetInterval(300);
  t.timerShuffle->SetEnabled(true);
  w.w("LblShuffle").caption = kShuffleTexts[0];
  t.seatAnimationStep = 0;
  t.seatAnimationRunning = true;
  t.platform.browser.Navigate(2, t.seatPanelUrl);
  t.platform.browser.SetVisible(2, true);
}

void StopSeatPanel(Table& t) {
  t.timerShuffle->SetEnabled(false);
  t.window.w("LblShuffle").visible = false;
  t.window.w("ImgShuffle").visible = false;
  t.seatPanelArmed = false;
  t.seatAnimationRunning = false;
  t.platform.browser.SetVisible(2, false);
}

void OnTableStatus(Table& t, const Frame& f) {
  Form& w = t.window;
  if (t.tableChangePending && !t.args.watchingMode) {
    t.tableChangePending = false;
    if (f[11] == 1) t.randomSeatMode = true;
    const Widget& wealth = w.w("Imgwealth");
    Widget& time = w.w("Time_Img");
    time.left = wealth.left + wealth.width - 50 * t.scaleY;
    time.top = wealth.top - 120 * t.scaleY;
    Widget& number = w.w("Number");
    number.left = time.left + 48 * t.scaleX;
    number.top = time.top + 5 * t.scaleY;
    Widget& shuffle = w.w("ImgShuffle");
    shuffle.left = time.left + time.width + 6 * t.scaleY;
    shuffle.top = number.top + 2 * t.scaleY;
    Widget& label = w.w("LblShuffle");
    label.left = shuffle.left;
    label.top = shuffle.top + 6 * t.scaleY;
    Widget& pane = w.w("WebBrowser2");
    pane.left = shuffle.left;
    pane.top = shuffle.top + shuffle.height;
    pane.width = shuffle.width;
    pane.height = 2 * shuffle.height;
    t.seatPanelArmed = true;
    if (f[13] == 1) StartSeatAnimation(t);
  }
  if (!t.leaveIsFree) {
    if (f[26] == 1) t.leaveIsFree = t.leaveIsFreeHeld = true;
    if (f[26] == 0) t.leaveIsFree = t.leaveIsFreeHeld = false;
  }
  if (t.wealthMultiplier == 0) {
    w.w("Imgwealth").visible = false;
    w.w("lbwealth").visible = false;
    return;
  }
  t.wealthMultiplier = static_cast<int32_t>(ReadLE32(f, 16));
  w.w("lbwealth").caption = std::to_string(t.wealthMultiplier);
  w.w("lbwealth").fontSize = t.wealthMultiplier >= 100 ? 12 : 16;
}

}  // namespace vorlan
