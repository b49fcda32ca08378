/*
 * Turns the hand result frames into the settlement shown after each hand. SettleHand stores one
 * decoded result per position and waits for kSeats frames. It then writes header, outcome and
 * score lines into the score window's lists and hero lines into the hero window, reveals the other
 * positions' cards, moves each player's gold and clears the hand state. Prize gold and texts, hero
 * totals and the hand number live in t.settlement, shared with the score windows and the hand
 * record. The finished board is saved with WriteHandRecord under the new hand number.
 */
#include "settlement/settlement.h"

#include <cstdio>
#include <string>

#include "cards/card_picture.h"
#include "play/card_view.h"
#include "props/prop_host.h"
#include "protocol/gbk.h"
#include "protocol/level_names.h"
#include "protocol/messages.h"
#include "settlement/hand_record.h"
#include "settlement/settlement_windows.h"
#include "sound/effects.h"
#include "table/seats.h"
#include "transport/pump.h"
#include "ui/main_buttons.h"
#include "ui/model/widget_names.h"
#include "ui/ticker.h"
#include "ui/widget_sets.h"

namespace vorlan {


namespace {

constexpr Color kBlack{0, 0, 0};

// Where the revealed cards of positions 1..5 lie, in design pixels.
constexpr double kRevealX0[kSeats] = {0, 100, 100, 475, 712, 712};
constexpr double kRevealY0[kSeats] = {0, 370, 160, 130, 160, 360};

// Lists 0 to kSeats - 1 are the positions' upper lists; adding kSeats gives the same position's
// lower list.
Widget& State(Table& t, int list) { return ScoreWindow(t).w(kScoreColumns, list); }

void Add(Widget& list, const std::string& line) { list.items.push_back(line); }

// A line of the hero list, remembered with the hand it belongs to.
void AddHeroLine(Table& t, int list, const std::string& line, int hand) {
  Form& hero = HeroWindow(t);
  // List kSeats means the ranks list. Each line gets its hand number, cut to 16 bits, at the same
  // index in heroLineHands, which HandOfHeroLine uses to open that hand's record.
  Widget& w = list < kSeats ? hero.w(kHeroList, list) : hero.w(kHeroRanks);
  w.items.push_back(line);
  t.settlement.heroLineHands[list].push_back(static_cast<int16_t>(hand));
}

void ShowHeroTotal(Table& t, int n, double shown) {
  HeroWindow(t).w(kHeroTotal, n).caption = PlainNumber(shown);
}

void ClearPrize(Table& t, int n) {
  t.settlement.prizeGold[n] = 0;
  t.settlement.prizeTexts[n].clear();
}

// The cards position n still holds, face up where its hand was.
// False when a card could not be shown and the table has been given up.
bool RevealCards(Table& t, int n, const HandResultMsg& r) {
  SeatRecord& seat = t.table.seats[n];
  // The count comes from heldCount, while the loop runs over the held cards actually sent.
  seat.cardCount = r.heldCount;
  const double c = seat.cardCount;
  const Widget* first = t.window.find(kCardRow1, 0);
  const double W = first && first->width > 0 ? first->width : 80 * t.ui.scaleX;
  const char* set = CardSetName(n);
  for (int i = 0; i < static_cast<int>(r.held.size()); ++i) {
    HandSlot& slot = seat.handSlots[i];
    slot.card = r.held[i];
    if (slot.pictureIndex < 0 || slot.pictureIndex >= kHandSize) slot.pictureIndex = static_cast<int16_t>(i);
    SetCardPicture(t, n, i, PictureCodeOf(slot.card));
    if (t.ended) return false;
    Widget& pic = t.window.w(set, slot.pictureIndex);
    // Cards fan out from a start that depends on the card count. At scale 1 with 10 cards and W at
    // 80, position 3's first card lands at 90 * 1.49 + 475 = 609.1, and each next card 17.6 pixels
    // further.
    pic.left = t.ui.scaleX * (90 * (0.11 * c + 0.39) + kRevealX0[n]) + i * 0.22 * W * t.ui.scaleX;
    pic.top = kRevealY0[n] * t.ui.scaleY;
    pic.width = 80 * t.ui.scaleX;
    pic.height = 108 * t.ui.scaleY;
    pic.stretch = true;
    pic.visible = true;
    t.window.BringToFront(set, slot.pictureIndex);
  }
  return true;
}

void CountHand(Table& t, int n, const HandResultMsg& r) {
  SeatRecord& seat = t.table.seats[n];
  // The counts build up in the seat until AddGameEnd clears them; each hand adds three tally lines
  // to the lower list.
  if (r.handOutcome == HandOutcome::kWon) ++seat.handsWon;
  if (r.handOutcome == HandOutcome::kLost) ++seat.handsLost;
  if (r.handOutcome == HandOutcome::kDrawn) ++seat.handsDrawn;
  Widget& tallies = State(t, n + kSeats);
  Add(tallies, "胜：" + std::to_string(seat.handsWon) + "盘");
  Add(tallies, "平：" + std::to_string(seat.handsDrawn) + "盘");
  Add(tallies, "输：" + std::to_string(seat.handsLost) + "盘");
}

void AddHandOutcome(Table& t, int n, const HandResultMsg& r, int hand) {
  static constexpr const char* kMain[3] = {"  本盘平", "  本盘赢", "  本盘输"};
  static constexpr const char* kHero[3] = {"     平", "     赢", "     输"};
  const auto outcome = static_cast<uint8_t>(r.handOutcome);  // drawn, won, lost: 0, 1, 2
  // An outcome outside 0 to 2 adds no line, neither here nor in the hero list.
  if (outcome > 2) return;
  Add(State(t, n), kMain[outcome]);
  AddHeroLine(t, n, kHero[outcome], hand);
}

// The closing lines of a game's last hand: subtotal, wealth, hand score.
void AddGameEndHandLines(Table& t, int n, const HandResultMsg& r, double handScore) {
  Widget& main = State(t, n);
  // The wealth lines appear only when a multiplier is in force. Their third line is a blank when
  // the gold is not capped, so the line count stays the same.
  if (t.table.wealthMultiplier != 0) {
    const std::string subtotal = PlainNumber(AmountAsDouble(r.subtotal));
    Add(main, (r.gameSign == result::kPositive ? "小计:" : "小计:-") + subtotal + "金币");
    Add(main, "财富加倍 ×" + t.window.w(kWealthFactor).caption);
    Add(main, r.capped ? "金币封顶" : " ");
  }
  const std::string h = PlainNumber(handScore);
  // A positive sign prints the score plain, a zero score gets a space where a minus would go, and
  // anything else prints a minus.
  if (r.handSign == result::kPositive) {
    Add(main, "总分：" + h + "金币");
  } else if (handScore == 0) {
    Add(main, "总分： " + h + "金币");
  } else {
    Add(main, "总分：- " + h + "金币");
  }
  Add(main, "-----------");
}

// A hand inside a game: the running score and the plug-in's prizes.
void AddGameGoesOn(Table& t, int n, const HandResultMsg& r, double& g, int hand) {
  // g is the game score, passed by reference. With a positive game sign it takes the prize gold
  // and goes into the hero total; otherwise it is left alone and the prize gold goes straight onto
  // the player's gold.
  Widget& main = State(t, n);
  main.color = kBlack;
  if (!t.settlement.prizeTexts[n].empty()) AddPrizeLines(t, n);
  Widget& second = State(t, n + kSeats);
  if (r.gameSign == result::kPositive) {
    g += t.settlement.prizeGold[n];
    Add(second, "总分： " + PlainNumber(g) + "金币");
    if (t.table.leaveIsFree) AddHeroLine(t, n, PlainNumber(g) + "    ", hand);
    t.settlement.heroTotal[n] += g;
    ShowHeroTotal(t, n, t.settlement.heroTotal[n]);
  } else {
    Add(second, "总分： " + PlainNumber(t.settlement.prizeGold[n]) + "金币");
    if (t.table.leaveIsFree) AddHeroLine(t, n, PlainNumber(t.settlement.prizeGold[n]) + "    ", hand);
    // The hero total is the stay's running total; a hand without a game
    // score leaves it as it stands.
    ShowHeroTotal(t, n, t.settlement.heroTotal[n]);
    t.table.players[n].gold += t.settlement.prizeGold[n];
  }
  ClearPrize(t, n);
}

// The last hand of a game: the game score, won or lost.
void AddGameEnd(Table& t, int n, const HandResultMsg& r, double& g, int hand) {
  Widget& main = State(t, n);
  Widget& second = State(t, n + kSeats);
  const bool won = r.gameSign == result::kPositive;
  if (won) {
    Add(main, "");
    Add(main, r.winnerText);
    Add(main, "");
    Add(main, "总分：" + PlainNumber(g) + "金币");
  } else {
    // Three blanks take the place of the winner's three lines, so the score line sits on the same
    // row either way.
    for (int i = 0; i < 3; ++i) Add(main, "");
    Add(main, "总分：- " + PlainNumber(g) + "金币");
    Add(second, "总分：- " + PlainNumber(g) + "金币");
  }
  main.color = kBlack;
  if (!t.settlement.prizeTexts[n].empty()) AddPrizeLines(t, n);
  // g takes the prize gold before the final score and the hero line are written, so both include
  // it.
  g += t.settlement.prizeGold[n];
  ClearPrize(t, n);
  if (won) {
    Add(second, "本局最终分：" + PlainNumber(g) + "金币");
    AddHeroLine(t, n, PlainNumber(g) + "     ", hand);
    t.settlement.heroTotal[n] += g;
  } else {
    AddHeroLine(t, n, PlainNumber(g) + "     -", hand);
    t.settlement.heroTotal[n] -= g;
  }
  ShowHeroTotal(t, n, t.settlement.heroTotal[n]);
  Add(main, r.gameOutcome == GameOutcome::kWon ? "  本局赢" : "  本局输");
  t.settlement.clearTalliesPending = true;
  SeatRecord& seat = t.table.seats[n];
  ClearTallies(seat);
}

void MoveGold(Table& t, int n, const HandResultMsg& r, double g) {
  PlayerInfo& info = t.table.players[n];
  // Only a positive sign counts a win; sign 0 with a nonzero score counts a loss, and a zero score
  // changes neither count. Gold is floored at 0.
  if (r.gameSign == result::kPositive) {
    ++info.wins;
    info.gold += g;
  } else if (r.gameSign == 0 && g != 0) {
    ++info.losses;
    info.gold -= g;
  }
  if (info.gold < 0) info.gold = 0;
  const uint8_t level = r.level;
  // Levels 1 to 40 have names; any other level leaves the seat's caption as it is.
  if (level >= 1 && level <= 40) {
    t.window.w(kSeatLevel, n).caption = kLevelNames[level];
    t.window.BringToFront(kSeatLevel, n);
  }
  t.window.w(kSeatGold, n).caption = PlainNumber(info.gold) + (r.currency == 1 ? "金币" : "金条");
}

// Everything one position's frame adds to the board. False when the table
// has been given up on the way.
bool SettlePosition(Table& t, int n, const HandResultMsg& r, int hand) {
  // Position 0 skips the reveal; a failed reveal stops the whole settlement.
  if (n >= 1 && !RevealCards(t, n, r)) return false;
  CountHand(t, n, r);
  AddHandOutcome(t, n, r, hand);
  const double handScore = AmountAsDouble(r.handScore);
  double g = AmountAsDouble(r.gameScore);
  const bool gameEnds = r.gameOutcome == GameOutcome::kWon || r.gameOutcome == GameOutcome::kLost;
  // The hand's closing lines come first, so for a game's last hand the hand score precedes the
  // game score. An outcome that neither ends nor continues the game leaves only the outcome lines
  // before the gold moves.
  if (gameEnds) AddGameEndHandLines(t, n, r, handScore);
  if (r.gameOutcome == GameOutcome::kGoesOn) AddGameGoesOn(t, n, r, g, hand);
  if (gameEnds) AddGameEnd(t, n, r, g, hand);
  MoveGold(t, n, r, g);
  return true;
}

void HideHandPictures(Table& t) {
  Form& w = t.window;
  for (int i : {5, 1, 2, 3, 4}) w.w(kFewCardsStack, i).visible = false;
  for (int p : kSidePositions) w.w(StackName(p)).visible = false;
  for (int p = 0; p < kSeats; ++p) w.w(kFinishBadge, p).visible = false;
  t.play.finishCounter = 0;
}

void StartReadyCountdown(Table& t) {
  t.table.countdown = 12;
  ArmJob(t.link, kJobReadyCountdown);
  Form& w = t.window;
  Widget& number = w.w(kClockNumber);
  number.caption = "12";
  number.color = Color{0, 255, 0};
  number.visible = true;
  w.w(kClockFace).visible = true;
  w.BringToFront(kClockFace);
  w.BringToFront(kClockNumber);
}

}  // namespace

std::string PlainNumber(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f", v);
  std::string s = buf;
  return s == "-0" ? "0" : s;
}

// Right-aligned in six places, so hand 7 gives five spaces and then 7.
std::string HandNumberLine(int hand) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%6d", hand);
  return buf;
}

// Red goes in the low byte, then green, then blue: {200, 0, 0} gives 200 and {0, 0, 255} gives
// 16711680.
uint32_t ColourValue(Color c) {
  return static_cast<uint32_t>(c.r) | static_cast<uint32_t>(c.g) << 8 | static_cast<uint32_t>(c.b) << 16;
}

// Bits above the low 24 are ignored.
Color ColourFromValue(uint32_t v) {
  return Color{static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(v >> 8 & 0xFF),
               static_cast<uint8_t>(v >> 16 & 0xFF)};
}

// Splits the position's prize text at each '|' into one line per item, between two blank lines. An
// item of eight or more characters, as counted by SplitChars, loses its last eight. When all of
// those are digits and their value is at most 16777215, they set the list's colour, and the last
// such item wins. For ASCII text, "gold|box00000255" adds "gold" and "box" and colours the list
// with value 255.
void AddPrizeLines(Table& t, int n) {
  Widget& main = State(t, n);
  Add(main, "");
  const std::string& text = t.settlement.prizeTexts[n];
  std::size_t start = 0;
  // Using <= lets the text after the last bar become an item even when it is empty, so an empty
  // text gives one empty line.
  while (start <= text.size()) {
    std::size_t bar = text.find('|', start);
    if (bar == std::string::npos) bar = text.size();
    std::string item = text.substr(start, bar - start);
    std::vector<std::string_view> chars = SplitChars(item);
    if (chars.size() >= 8) {
      std::string tail;
      for (std::size_t i = chars.size() - 8; i < chars.size(); ++i) tail += chars[i];
      // A tail that is not eight digits names no colour.
      bool digits = true;
      for (char ch : tail) digits = digits && ch >= '0' && ch <= '9';
      if (digits) {
        const unsigned long v = std::stoul(tail);
        if (v <= 16777215) main.color = ColourFromValue(static_cast<uint32_t>(v));
      }
      item.resize(item.size() - tail.size());
    }
    Add(main, item);
    start = bar + 1;
  }
  Add(main, "");
}

void SettleHand(Table& t, const Frame& f) {
  // Each result is stored by position, so the frames may arrive in any seat order.
  const int p = PositionOf(t, f[kSeatByte]);
  const HandResultMsg& last = t.settlement.results[p] = DecodeHandResult(f);
  // Only position 0's result decides whether leaving is free: an ended game makes it free, and a
  // running one does not.
  if (p == 0) {
    if (last.gameOutcome == GameOutcome::kWon || last.gameOutcome == GameOutcome::kLost) t.table.leaveIsFree = true;
    if (last.gameOutcome == GameOutcome::kGoesOn) t.table.leaveIsFree = false;
  }
  // The counter counts frames, not distinct positions; settling starts on the kSeats-th frame.
  if (++t.settlement.resultFramesSeen < kSeats) return;

  const std::array<HandResultMsg, kSeats>& results = t.settlement.results;
  HideHandPictures(t);
  // The stake is taken from the frame that completed the set.
  t.settlement.roomStake = static_cast<int32_t>(last.stake);
  for (int k = 0; k < kSeats; ++k) {
    Widget& main = State(t, k);
    Add(main, "房间底金：" + std::to_string(t.settlement.roomStake) + "金币");
    // The starting gold is printed before MoveGold changes it, and only when the game ends while a
    // multiplier is in force.
    if (results[k].gameOutcome != GameOutcome::kGoesOn && t.table.wealthMultiplier != 0) {
      Add(main, "初始金币：" + PlainNumber(t.table.players[k].gold));
    }
  }
  for (int k = 0; k < kSeats; ++k) {
    Add(State(t, k), "玩家获第 " + std::to_string(results[k].place) + " 名");
  }
  // The new hand number is used for the hero lines now, but it is stored only after every position
  // has settled.
  const int hand = t.settlement.handRecordNumber + 1;
  for (int n = 0; n < kSeats; ++n) {
    if (!SettlePosition(t, n, results[n], hand)) return;
  }
  // The hand slots are emptied only after all reveals, which read them.
  for (SeatRecord& seat : t.table.seats) seat.handSlots.fill(HandSlot{});

  t.settlement.handRecordNumber = static_cast<int16_t>(hand);
  AddHeroLine(t, kSeats, HandNumberLine(hand), hand);
  if (t.table.leaveIsFree) AddHeroLine(t, kSeats, "", hand);
  ScrollHeroLists(t);
  t.settlement.resultFramesSeen = 0;

  ShowScoreHeader(t);
  ScoreWindow(t).Show();

  SetTickerLine(t, 0, "请点击【继续】按钮继续游戏！");
  ResetStartButton(t);
  t.table.handRunning = false;
  t.table.tableReady = false;
  SetTickerLine(t, 1, "游戏将在15秒内开始");
  t.link.deferUserLeft = false;
  if (!t.link.args.watchingMode) StartReadyCountdown(t);
  PlayHandSettled(t, results[0].handOutcome == HandOutcome::kLost);
  // Saved after all lines are in place and under the new number, which ToggleScoreWindow later
  // reads back.
  WriteHandRecord(t, t.settlement.handRecordNumber);
  PropSettlementShown(t);
}

}  // namespace vorlan
