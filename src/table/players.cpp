/*
 * Applies player info, departures, ready reports, removals for lack of gold and gold changes to
 * the seat records, player records and seat widgets. Positions come from PositionOf on seat bits,
 * and position 0 is the user's own seat. That seat's bit is taken from the receiver bit of a
 * user-info frame when none is set yet. Before the first deal, OnUserInfo and OnReadyReport both
 * reset the table for a hand and mark it ready once the other seats all show ready marks.
 * OnUserInfo also does this when the sixth player arrives. ShowPlayerLabels writes the seat
 * captions, and gold changes reuse it.
 */
#include "table/players.h"

#include <cstdio>
#include <ctime>

#include "chat/speech_bubble.h"
#include "props/prop_host.h"
#include "protocol/messages.h"
#include "settlement/settlement_windows.h"
#include "table/handlers.h"
#include "table/seats.h"
#include "transport/pump.h"
#include "ui/main_buttons.h"
#include "ui/model/widget_names.h"
#include "ui/pictures.h"
#include "ui/ticker.h"
#include "ui/web_panes.h"

namespace vorlan {
namespace {

// This differs from StopSeatPanel in leaving the shuffle timer, text and banner as they are.
void HideSeatPanel(Table& t) {
  t.table.seatPanelArmed = false;
  t.table.seatAnimationRunning = false;
  HideWebPane(t, kSeatPane);
}

// The display shows LowestWealth rather than the table multiplier, and a lowest value of 0 hides
// both the icon and the factor.
void ShowWealth(Table& t) {
  Form& w = t.window;
  int32_t lowest = LowestWealth(t);
  w.w(kWealthFactor).caption = std::to_string(lowest);
  w.w(kWealthFactor).fontSize = lowest >= 100 ? 12 : 16;
  w.w(kWealthFactor).visible = w.w(kWealthIcon).visible = lowest != 0;
  w.BringToFront(kWealthIcon);
  w.BringToFront(kWealthFactor);
}

// Watching a table ends when a player leaves it.
bool EndWatching(Table& t) {
  // Outside watching mode this returns false and the caller carries on.
  if (!t.link.args.watchingMode) return false;
  t.platform.dialogs.MessageBox("有用户退出，旁观结束！", "警告");
  EndProgram(t, kExitNormal);
  return true;
}

// The amount may be negative, and the result is clamped at zero. For example, 300 gold with a
// change of -500 ends at 0.
void SetGold(Table& t, int position, double amount) {
  PlayerInfo& info = t.table.players[position];
  info.gold += amount;
  if (info.gold < 0) info.gold = 0;
  ShowPlayerLabels(t, position);
}

}  // namespace

void ReadPlayerInfo(PlayerInfo& r, const UserInfoMsg& m) {
  r.nickname = m.nickname;
  r.faceName = m.face;
  // An empty face name falls back to "m1", so the portrait lookup always has a name.
  if (r.faceName.empty()) r.faceName = "m1";
  r.sex = m.sex;
  r.location = m.location;
  r.points = AmountAsDouble(m.points);
  r.credit = AmountAsDouble(m.credit);
  r.gold = AmountAsDouble(m.gold);
  r.levelName = m.levelName;
  r.logins = m.logins;
  r.disconnects = m.disconnects;
  r.wins = m.wins;
  r.losses = m.losses;
  r.accountName = m.account;
  r.title = m.title;
}

std::string GoldText(double gold) {
  char buf[64];
  // "%.0f" rounds to a whole number, so 1234.6 shows as 1235 before the suffix.
  std::snprintf(buf, sizeof buf, "%.0f", gold);
  return std::string(buf) + "金币";
}

int ReadyMarkPicture(const Table& t, double gold) {
  // There are three grades. Below 20000 is grade 0, below 60000 is grade 1, and anything higher is
  // grade 2, so 45000 picks readyMarks[1].
  int grade = gold < 20000 ? 0 : gold < 60000 ? 1 : 2;
  return t.ui.pictures.readyMarks[grade];
}

bool OthersAllReady(const Table& t) {
  // Only seats 1 to 5 are checked, and a ready mark widget that cannot be found counts as not
  // ready.
  for (int p = 1; p < kSeats; ++p) {
    const Widget* mark = t.window.find(kReadyMark, p);
    if (!mark || !mark->visible) return false;
  }
  return true;
}

std::string TimeOfDayText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The fields are not zero-padded, so 9:05:03 shows as "9:5:3".
  return std::to_string(local.tm_hour) + ":" + std::to_string(local.tm_min) + ":" +
         std::to_string(local.tm_sec);
}

void ShowPlayerLabels(Table& t, int p) {
  Form& w = t.window;
  const PlayerInfo& info = t.table.players[p];
  const std::string name =
      info.title.empty() ? info.nickname : info.nickname + "【" + info.title + "】";
  w.w(kSeatName, p).caption = name;
  w.w(kSeatGold, p).caption = GoldText(info.gold);
  w.w(kSeatLevel, p).caption = info.levelName;
  // The side seats 1 and 5 also get all three lines in their own text widget.
  if (p == 1 || p == 5) {
    w.w(p == 1 ? kLeftSeatText : kRightSeatText).caption =
        name + "\n" + GoldText(info.gold) + "\n" + info.levelName;
  }
}

void OnUserInfo(Table& t, const Frame& f) {
  Form& w = t.window;
  // Any sign of the seat animation stops it, and the seat pane is hidden in every case.
  if (t.table.seatPanelArmed || w.w(kShuffleText).visible || t.timers.shuffle->Enabled()) {
    t.timers.shuffle->SetEnabled(false);
    w.w(kShuffleText).visible = false;
    w.w(kShuffleBanner).visible = false;
    t.table.seatPanelArmed = false;
    t.table.seatAnimationRunning = false;
  }
  HideWebPane(t, kSeatPane);
  t.table.sessionEnded = false;

  const UserInfoMsg player = DecodeUserInfo(f);
  const std::string& account = player.account;
  ++t.table.userInfoCount;
  // The mask keeps the six seat bits, and PositionOf on the next line needs the own seat bit set.
  if (t.table.ownSeatBit() == 0) t.table.seats[0].seatBit = player.receiverBit & 0x3F;
  const int p = PositionOf(t, player.seatBit());
  if (p == 0) ResetStartButton(t);

  // The sixth player before the first deal brings the window back in front of the lobby. If that
  // ends the table, nothing more is applied.
  if (++t.table.playerCount == 6 && !t.table.dealSeen) {
    t.window.minimised = false;
    RestoreBubbles(t);
    t.hooks.minimizeLobby(t);
    t.window.focused = true;
    if (t.ended) return;
  }
  PropClearUser(t, p);
  t.table.seats[p].name = account;
  // The own seat's bit, set above, is not overwritten here.
  if (p != 0) t.table.seats[p].seatBit = player.seatBit() & 0x3F;
  ReadPlayerInfo(t.table.players[p], player);

  Widget& ready = w.w(kReadyMark, p);
  ready.picture = ReadyMarkPicture(t, t.table.players[p].gold);
  PropsOnUserInfo(t, player.propsOff, p);
  Widget& portrait = w.w(kPortrait, p);
  LoadResourcePicture(t, portrait, t.ui.pictures.portraits[PortraitNumberOf(t.table.players[p].faceName)]);
  portrait.visible = true;
  if (player.ready) {
    ready.visible = true;
    w.BringToFront(kReadyMark, p);
  }
  if (!t.table.dealSeen && OthersAllReady(t)) {
    ResetTableForHand(t);
    ClearHandState(t);
    t.table.tableReady = true;
  }
  ShowPlayerLabels(t, p);
  NoteScoreHeader(t, p);
  // The tableReady check keeps this step, and its ticker line, from repeating once the branch
  // above has already run.
  if (t.table.playerCount == 6 && !t.table.tableReady) {
    ResetTableForHand(t);
    ClearHandState(t);
    t.table.tableReady = true;
    SetTickerLine(t, 0, "游戏将在15秒内开始");
  }
  if (t.table.userInfoCount == 5) t.table.userInfoCount = 6;
  // Only frames with a receiver bit carry the wealth, and those update both the table multiplier
  // and this seat's entry.
  if (player.receiverBit == 0) return;
  t.table.wealthMultiplier = static_cast<int32_t>(player.wealth);
  t.table.seatWealth[p] = t.table.wealthMultiplier;
  ShowWealth(t);
}

void OnUserLeft(Table& t, const Frame& f) {
  HideSeatPanel(t);
  const UserLeftMsg left = DecodeUserLeft(f);
  const std::string& account = left.account;
  // The user's own account leaving ends the program.
  if (!account.empty() && account == t.table.seats[0].name) {
    EndProgram(t, kExitRemovedFromTable);
    return;
  }
  Form& w = t.window;
  for (int p = 1; p < kSeats; ++p) {
    // An empty account name matches no seat.
    if (account.empty() || t.table.seats[p].name != account) continue;
    --t.table.playerCount;
    t.table.tableReady = false;
    w.w(kReadyMark, p).visible = false;
    w.w(kPortrait, p).visible = false;
    SetTickerLine(t, 0, t.table.players[p].nickname + "退出了游戏 " + TimeOfDayText());
    ClearPlayer(t, p);
    PropClearUser(t, p);
    if (p == 1) w.w(kLeftSeatText).caption.clear();
    if (p == 5) w.w(kRightSeatText).caption.clear();
    if (t.table.wealthMultiplier != 0) {
      t.table.seatWealth[p] = 0;
      ShowWealth(t);
    }
  }
  if (t.table.tableChangePending) {
    t.table.tableChangePending = false;
    ResetStartButton(t);
    t.table.handRunning = false;
    t.table.tableReady = false;
    if (!t.link.args.watchingMode) {
      ArmJob(t.link, kJobReadyCountdown);
      // The countdown is one second under timed-out auto-play, and otherwise 12, or 10 when the
      // message asks for the short one.
      t.table.countdown = t.table.timeoutAutoPlay ? 1 : (left.shortCountdown ? 10 : 12);
      Widget& number = w.w(kClockNumber);
      number.caption = std::to_string(t.table.countdown);
      number.visible = w.w(kClockFace).visible = true;
      w.BringToFront(kClockFace);
      w.BringToFront(kClockNumber);
    }
  }
  if (!t.timers.keepAlive->Enabled()) t.hooks.startKeepAlive(t);
  // The flag is set again after every departure, so the next departure also arms the ready
  // countdown.
  t.table.tableChangePending = true;
  EndWatching(t);
}

void OnReadyReport(Table& t, const Frame& f) {
  const ReadyReportMsg report = DecodeReadyReport(f);
  const std::string& account = report.account;
  if (report.ready) {
    for (int p = 0; p < kSeats; ++p) {
      if (t.table.seats[p].name == account && !t.window.w(kSeatName, p).caption.empty()) {
        t.window.w(kReadyMark, p).visible = true;
        t.window.BringToFront(kReadyMark, p);
      }
    }
  }
  if (!t.table.dealSeen && OthersAllReady(t)) {
    ResetTableForHand(t);
    ClearHandState(t);
    t.table.tableReady = true;
  }
}

void OnPlayersRemoved(Table& t, const Frame& f) {
  HideSeatPanel(t);
  const RemovalMsg removal = DecodeRemoval(f);
  // The loop covers the six seat bits 1 to 32 and stops when the bit shifts to 64.
  for (uint8_t bit = 1; bit <= 32; bit <<= 1) {
    if (!(removal.removedBits & bit)) continue;
    const int p = PositionOf(t, bit);
    SetTickerLine(t, 0, "玩家" + t.table.players[p].nickname + "金币不够，退出游戏！");
    t.table.tableReady = false;
    t.table.handRunning = false;
    // For other seats the removal only adds a ticker line, while the user's own removal ends the
    // session.
    if (p != 0) continue;
    Form& score = t.forms[kScoreWindow];
    score.CentreOver(t.window);
    score.Show();
    Form& dialog = t.forms[kRemovalWindow];
    dialog.w(kDialogText).kind = WidgetKind::Label;
    // The first text is shown when changeRoomBits includes the own seat bit, and the second
    // otherwise.
    dialog.w(kDialogText).caption = (removal.changeRoomBits & t.table.ownSeatBit())
                                     ? "您的金币不够，请更换房间或充值后继续游戏！"
                                     : "您的金币不够，请领取低保或充值后继续游戏！";
    if (!t.window.minimised) {
      dialog.CentreOver(t.window);
      dialog.topmost = true;
      dialog.Show();
    }
    for (int other = 1; other < kSeats; ++other) {
      if (t.table.seats[other].name.empty()) continue;
      t.window.w(kReadyMark, other).visible = false;
      ClearPlayer(t, other);
      PropClearUser(t, other);
    }
    t.hooks.stopKeepAlive(t);
    DisableJob(t.link, kJobReadyCountdown);
    DisableJob(t.link, kJobMonitor);
    t.table.handRunning = false;
    t.table.tableReady = false;
    EndSessionByServer(t);
    t.hooks.leaveTable(t);
    // If leaving the table ended the program, EndWatching is skipped.
    if (t.ended) return;
  }
  EndWatching(t);
}

void OnGoldChange(Table& t, const Frame& f) {
  const GoldChangeMsg change = DecodeGoldChange(f);
  double amount = AmountAsDouble(change.amount);
  // The sign comes as a separate flag and is applied after the conversion.
  if (change.negative) amount = -amount;
  if (change.own) {
    SetGold(t, 0, amount);
    return;
  }
  const std::string& account = change.account;
  for (int p = 1; p < kSeats; ++p) {
    // Other seats are matched by account name, and an empty name matches none.
    if (!account.empty() && t.table.players[p].accountName == account) SetGold(t, p, amount);
  }
}

}  // namespace vorlan
