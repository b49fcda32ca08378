#include "table/players.h"

#include <cstdio>
#include <ctime>

#include "settlement/settlement_windows.h"
#include "table/handlers.h"
#include "table/table_state.h"
#include "transport/connection.h"
#include "transport/leave.h"
#include "transport/lobby_link.h"
#include "transport/pump.h"
#include "ui/main_buttons.h"
#include "ui/pictures.h"
#include "ui/ticker.h"

namespace vorlan {
namespace {

constexpr std::size_t kUserInfoAccountAt = 168;

void HideSeatPanel(Table& t) {
  t.seatPanelArmed = false;
  t.seatAnimationRunning = false;
  t.platform.browser.SetVisible(2, false);
}

void ShowWealth(Table& t) {
  Form& w = t.window;
  int32_t lowest = LowestWealth(t);
  w.w("lbwealth").caption = std::to_string(lowest);
  w.w("lbwealth").fontSize = lowest >= 100 ? 12 : 16;
  w.w("lbwealth").visible = w.w("Imgwealth").visible = lowest != 0;
  w.BringToFront("Imgwealth");
  w.BringToFront("lbwealth");
}

// Watching a table ends when a player leaves it.
bool EndWatching(Table& t) {
  if (!t.args.watchingMode) return false;
  t.platform.dialogs.MessageBox("有用户退出，旁观结束！", "警告");
  EndProgram(t, kExitNormal);
  return true;
}

void SetGold(Table& t, int position, double amount) {
  PlayerInfo& info = t.players[position];
  info.gold += amount;
  if (info.gold < 0) info.gold = 0;
  ShowPlayerLabels(t, position);
}

}  // namespace

void ReadPlayerInfo(PlayerInfo& r, const Frame& f) {
  r.nickname = ReadGbkText(f, 16, 32);
  r.faceName = ReadByteText(f, 48, 16);
  if (r.faceName.empty()) r.faceName = "m1";
  r.sex = f[64];
  r.location = ReadGbkText(f, 72, 8);
  r.number80 = ReadLE64AsDouble(f, 80);
  r.credit = ReadLE64AsDouble(f, 88);
  r.gold = ReadLE64AsDouble(f, 96);
  r.number104 = ReadLE64AsDouble(f, 104);
  r.levelName = ReadGbkText(f, 112, 16);
  r.number128 = ReadLE64AsDouble(f, 128);
  r.number136 = ReadLE64AsDouble(f, 136);
  r.number144 = ReadLE64AsDouble(f, 144);
  r.counter1 = ReadLE32(f, 152);
  r.counter2 = ReadLE32(f, 156);
  r.counter3 = ReadLE32(f, 160);
  r.counter4 = ReadLE32(f, 164);
  r.accountName = ReadByteText(f, 168, 16);
  r.title = ReadGbkText(f, 184, 24);
  r.text210 = ReadByteText(f, 210, 8);
  r.text218 = ReadByteText(f, 218, 8);
  r.seatWord = ReadLE64AsDouble(f, 226);
}

std::string GoldText(double gold) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f", gold);
  return std::string(buf) + "金币";
}

int ReadyMarkPicture(const Table& t, double gold) {
  int grade = gold < 20000 ? 0 : gold < 60000 ? 1 : 2;
  return t.pictures.readyMarks[grade];
}

bool OthersAllReady(const Table& t) {
  for (int p = 1; p < kSeats; ++p) {
    const Widget* mark = t.window.find("OK", p);
    if (!mark || !mark->visible) return false;
  }
  return true;
}

std::string TimeOfDayText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return std::to_string(local.tm_hour) + ":" + std::to_string(local.tm_min) + ":" +
         std::to_string(local.tm_sec);
}

void ShowPlayerLabels(Table& t, int p) {
  Form& w = t.window;
  const PlayerInfo& info = t.players[p];
  const std::string name =
      info.title.empty() ? info.nickname : info.nickname + "【" + info.title + "】";
  w.w("Nid", p).caption = name;
  w.w("Cash", p).caption = GoldText(info.gold);
  w.w("Level", p).caption = info.levelName;
  if (p == 1 || p == 5) {
    w.w(p == 1 ? "name1" : "name2").caption =
        name + "\n" + GoldText(info.gold) + "\n" + info.levelName;
  }
}

void OnUserInfo(Table& t, const Frame& f) {
  Form& w = t.window;
  if (t.seatPanelArmed || w.w("LblShuffle").visible || t.timerShuffle->Enabled()) {
    t.timerShuffle->SetEnabled(false);
    w.w("LblShuffle").visible = false;
    w.w("ImgShuffle").visible = false;
    t.seatPanelArmed = false;
    t.seatAnimationRunning = false;
  }
  t.platform.browser.SetVisible(2, false);
  t.sessionEnded = false;

  const std::string account = ReadByteText(f, kUserInfoAccountAt, 16);
  ++t.userInfoCount;
  if (t.ownSeatBit() == 0) t.seats[0].seatBit = f[kSeatByte] & 0x3F;
  const int p = PositionOf(t, f[226]);
  if (p == 0) ResetStartButton(t);

  if (++t.playerCount == 6 && !t.dealSeen) {
    t.window.minimised = false;
    MinimizeLobby(t);
    t.window.focused = true;
    if (t.ended) return;
  }
  t.seats[p].name = account;
  if (p != 0) t.seats[p].seatBit = f[226] & 0x3F;
  ReadPlayerInfo(t.players[p], f);

  Widget& ready = w.w("OK", p);
  ready.picture = ReadyMarkPicture(t, t.players[p].gold);
  // No prop plug-in is ever loaded, so props stay off.
  t.propsOff = true;
  Widget& portrait = w.w("Tou", p);
  LoadResourcePicture(t, portrait, t.pictures.portraits[PortraitNumberOf(t.players[p].faceName)]);
  portrait.visible = true;
  if (f[208] == 1) {
    ready.visible = true;
    w.BringToFront("OK", p);
  }
  if (!t.dealSeen && OthersAllReady(t)) {
    ResetTableForHand(t);
    ClearHandState(t);
    t.tableReady = true;
  }
  ShowPlayerLabels(t, p);
  NoteScoreHeader(t, p);
  if (t.playerCount == 6 && !t.tableReady) {
    ResetTableForHand(t);
    ClearHandState(t);
    t.tableReady = true;
    SetTickerLine(t, 0, "游戏将在15秒内开始");
  }
  if (t.userInfoCount == 5) t.userInfoCount = 6;
  if (f[kSeatByte] == 0) return;
  t.wealthMultiplier = static_cast<int32_t>(ReadLE32(f, 234));
  t.seatWealth[p] = t.wealthMultiplier;
  ShowWealth(t);
}

void OnUserLeft(Table& t, const Frame& f) {
  HideSeatPanel(t);
  Frame copy = f;
  if (f[8] == 1) copy[16] = static_cast<uint8_t>(copy[16] - 1);
  const std::string account = ReadByteText(copy, 16, 16);
  if (!account.empty() && account == t.seats[0].name) {
    EndProgram(t, kExitRemovedFromTable);
    return;
  }
  Form& w = t.window;
  for (int p = 1; p < kSeats; ++p) {
    if (account.empty() || t.seats[p].name != account) continue;
    --t.playerCount;
    t.tableReady = false;
    w.w("OK", p).visible = false;
    w.w("Tou", p).visible = false;
    SetTickerLine(t, 0, t.players[p].nickname + "退出了游戏 " + TimeOfDayText());
    ClearPlayer(t, p);
    if (p == 1) w.w("name1").caption.clear();
    if (p == 5) w.w("name2").caption.clear();
    if (t.wealthMultiplier != 0) {
      t.seatWealth[p] = 0;
      ShowWealth(t);
    }
  }
  if (t.tableChangePending) {
    t.tableChangePending = false;
    ResetStartButton(t);
    t.handRunning = false;
    t.tableReady = false;
    if (!t.args.watchingMode) {
      ArmJob(t, kJobReadyCountdown);
      t.countdown = t.timeoutAutoPlay ? 1 : (f[11] == 1 ? 10 : 12);
      Widget& number = w.w("Number");
      number.caption = std::to_string(t.countdown);
      number.visible = w.w("Time_Img").visible = true;
      w.BringToFront("Time_Img");
      w.BringToFront("Number");
    }
  }
  if (!t.timerKeepAlive->Enabled()) StartKeepAlive(t);
  t.tableChangePending = true;
  EndWatching(t);
}

void OnReadyReport(Table& t, const Frame& f) {
  const std::string account = ReadByteText(f, 16, 16);
  if (f[kSubCodeByte] == 1) {
    for (int p = 0; p < kSeats; ++p) {
      if (t.seats[p].name == account && !t.window.w("Nid", p).caption.empty()) {
        t.window.w("OK", p).visible = true;
        t.window.BringToFront("OK", p);
      }
    }
  }
  if (!t.dealSeen && OthersAllReady(t)) {
    ResetTableForHand(t);
    ClearHandState(t);
    t.tableReady = true;
  }
}

void OnPlayersRemoved(Table& t, const Frame& f) {
  HideSeatPanel(t);
  for (uint8_t bit = 1; bit <= 32; bit <<= 1) {
    if (!(f[kSeatByte] & bit)) continue;
    const int p = PositionOf(t, bit);
    SetTickerLine(t, 0, "玩家" + t.players[p].nickname + "金币不够，退出游戏！");
    t.tableReady = false;
    t.handRunning = false;
    if (p != 0) continue;
    Form& score = t.forms["Score"];
    score.CentreOver(t.window);
    score.Show();
    Form& dialog = t.forms["frmOtherExit"];
    dialog.w("Label1").kind = WidgetKind::Label;
    dialog.w("Label1").caption = (f[11] & t.ownSeatBit())
                                     ? "您的金币不够，请更换房间或充值后继续游戏！"
                                     : "您的金币不够，请领取低保或充值后继续游戏！";
    if (!t.window.minimised) {
      dialog.CentreOver(t.window);
      dialog.topmost = true;
      dialog.Show();
    }
    for (int other = 1; other < kSeats; ++other) {
      if (t.seats[other].name.empty()) continue;
      t.window.w("OK", other).visible = false;
      ClearPlayer(t, other);
    }
    StopKeepAlive(t);
    DisableJob(t, kJobReadyCountdown);
    DisableJob(t, kJobMonitor);
    t.handRunning = false;
    t.tableReady = false;
    EndSessionByServer(t);
    LeaveTable(t);
    if (t.ended) return;
  }
  EndWatching(t);
}

void OnGoldChange(Table& t, const Frame& f) {
  double amount = ReadLE64AsDouble(f, 17);
  if (f[16] != 0) amount = -amount;
  if (IsType(f, MsgType::OwnGoldChange)) {
    SetGold(t, 0, amount);
    return;
  }
  const std::string account = ReadGbkText(f, 25, 17);
  for (int p = 1; p < kSeats; ++p) {
    if (!account.empty() && t.players[p].accountName == account) SetGold(t, p, amount);
  }
}

}  // namespace vorlan
