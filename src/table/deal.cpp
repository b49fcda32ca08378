// The deal and the play reports at table level: the bookkeeping between
// hands, whose turn it is, the turn countdown and when the action buttons
// appear. The cards themselves are drawn by the table view.
#include <algorithm>

#include "app/connection.h"
#include "app/lobby.h"
#include "play/play_action.h"
#include "play/table_view.h"
#include "protocol/messages.h"
#include "settlement/settlement_windows.h"
#include "table/clock.h"
#include "table/handlers.h"
#include "table/seats.h"
#include "transport/pump.h"
#include "ui/pictures.h"
#include "ui/widget_sets.h"
#include "props/prop_boxes.h"

namespace vorlan {
namespace {

constexpr int kDefaultCountdown = 20;

void ReleaseHeld(Table& t, Frame& request, bool hold) {
  if (request[kTypeByte] == 0 || hold) return;
  SendFrame(t.link, request);
  request[kTypeByte] = 0;
}

// `Time_Img` beside the seat that acts next, `Number` inside it.
void PlaceCountdown(Table& t, int n) {
  Form& w = t.window;
  Widget& clock = w.w("Time_Img");
  const double sx = t.ui.scaleX, sy = t.ui.scaleY;
  const double width = clock.width, height = clock.height;
  switch (n) {
    case 0: clock.left = 752 * sx; clock.top = 528 * sy; break;
    case 1: clock.left = 0.5 * width; clock.top = w.w("ImageML").top - height; break;
    case 2: clock.left = 0.2 * width; clock.top = 130 * sy; break;
    case 3: clock.left = 390 * sx; clock.top = 95 * sy; break;
    case 4: clock.left = 1024 * sx - 2.5 * width; clock.top = 130 * sy; break;
    default: clock.left = 1024 * sx - 1.5 * width; clock.top = w.w("ImageMR").top - height; break;
  }
  Widget& number = w.w("Number");
  number.left = clock.left + 48 * sx;
  number.top = clock.top + 5 * sy;
  w.BringToFront("Time_Img");
  w.BringToFront("Number");
}

int CardsInHands(const Table& t) {
  int sum = 0;
  for (const SeatRecord& s : t.table.seats) sum += s.cardCount;
  return sum;
}

}  // namespace

void OnDeal(Table& t, const Frame& f) {
  t.table.leaveIsFreeHeld = false;
  ReleaseHeld(t, t.link.heldRequestA, t.link.holdA);
  ReleaseHeld(t, t.link.heldRequestB, t.link.holdB);
  t.link.deferUserLeft = false;
  t.link.holdB = false;
  t.table.dealSeen = true;
  t.table.randomSeatMode = false;
  ResetPropDisplay(t);
  t.table.gameStarted = true;
  // A new hand empties the board's main lists; the tallies go only after a
  // finished game.
  Form& score = ScoreWindow(t);
  for (int p = 0; p < kSeats; ++p) {
    score.w("State", p).items.clear();
    if (t.settlement.clearTalliesPending) score.w("State", p + kSeats).items.clear();
  }
  t.settlement.clearTalliesPending = false;

  ResetTableForHand(t);
  PostToLobby(t, kLobbyDealt);
  if (t.window.minimised && !t.table.timeoutAutoPlay) {
    t.window.minimised = false;
    MinimizeLobby(t);
    t.window.focused = true;
  }
  if (t.ended) return;
  const DealMsg deal = DecodeDeal(f);
  t.table.handNumber = deal.handNumber;
  t.table.tableChangePending = true;

  DisableJob(t.link, kJobReadyCountdown);
  StopKeepAlive(t);
  t.forms["frmExit"].Hide();

  DisableJob(t.link, kJobTurnCountdown);
  for (int p = 0; p < kSeats; ++p) {
    t.window.w("OK", p).visible = false;
    t.table.seats[p].cardCount = 0;
  }
  ShowDeal(t, deal);

  t.table.handRunning = true;
  for (int i = 0; i <= 1; ++i) {
    Widget& marker = t.window.w("shou", i);
    LoadResourcePicture(t, marker, t.ui.pictures.handMarker);
    marker.visible = true;
  }
  t.table.mustLead = false;
  t.play.turnOpen = false;

  if (t.table.wealthMultiplier != 0) {
    t.window.w("lbfont", 1).visible = false;
    t.window.w("lbfont", 2).visible = false;
    t.window.w("Imgwealth").visible = true;
    t.window.w("lbwealth").visible = true;
  } else {
    t.window.w("Imgwealth").visible = false;
    t.window.w("lbwealth").visible = false;
  }
}

void OnPlayReport(Table& t, const Frame& f) {
  const PlayReportMsg report = DecodePlayReport(f);
  const Situation situation = report.situation;
  const uint8_t next = report.nextBit;
  const bool pass = report.pass();

  t.play.ownPlaySent = false;
  for (int p = 0; p < kSeats; ++p) t.window.w("imgGuo", p).visible = false;
  const int inHands = CardsInHands(t);

  if (t.table.autoPlay) {
    t.table.turnSeconds = 1;
  } else if (situation == Situation::kNewTrick) {
    t.table.turnSeconds = 25;
  } else if (situation == Situation::kFollow) {
    t.table.turnSeconds = 15;
  }
  t.play.turnOpen = false;

  const int p = PositionOf(t, report.actorBit);
  if (OpensTrick(situation)) {
    for (int q = 0; q < kSeats; ++q) TakeOffTable(t, q);
  }
  if (pass && inHands < kSeats * kHandSize && p >= 1) {
    Widget& mark = t.window.w("imgGuo", p);
    LoadResourcePicture(t, mark, t.ui.pictures.passMarks[p - 1]);
    mark.visible = true;
    t.window.BringToFront("imgGuo", p);
  }
  // An earlier play of the seat that acted, if still lying there, goes.
  if (t.play.shownPlay[p].count >= 1 && t.play.shownPlay[p].count <= 8) TakeOffTable(t, p);
  t.table.mustLead = false;

  if (next == t.table.ownSeatBit()) {
    TakeOffTable(t, 0);
    if (OpensTrick(situation)) OpenTrick(t.play.lastPlay);
    if (situation == Situation::kHandOver) {
      for (const char* stack : {"duishouImage1", "duishouImage3", "duishouImage5"}) {
        t.window.w(stack).visible = false;
      }
    }
    if (situation < Situation::kHandOver) {
      const bool leading = MustLead(situation);
      ShowActionButtons(t, leading);
      if (leading) {
        t.table.mustLead = true;
        for (int side : {1, 3, 5}) t.window.w("shanImage", side).visible = t.table.seats[side].cardCount > 0;
        for (const char* stack : {"duishouImage1", "duishouImage3", "duishouImage5"}) {
          t.window.w(stack).visible = false;
        }
      }
    }
    t.hint.hintCursor = 0;
  }

  t.table.myTurn = false;
  const int n = PositionOf(t, next);
  PlaceCountdown(t, n);
  // A report that names no seat next (the hand is over) is nobody's turn,
  // although its empty seat byte maps to position 0 like seat 0 does.
  if (n == 0 && next == t.table.ownSeatBit() && next != 0) {
    t.table.myTurn = true;
    t.play.canAct = true;
    t.play.turnOpen = true;
  }

  if (!pass) ShowReportedPlay(t, report);

  ArmJob(t.link, kJobTurnCountdown);
  if (t.table.timeoutAutoPlay) {
    t.table.countdown = 1;
  } else {
    t.table.countdown = report.countdown > 1 ? report.countdown : kDefaultCountdown;
  }
  ShowCountdownNumber(t);
  Form& w = t.window;
  w.w("Number").visible = true;
  w.w("Time_Img").visible = true;
  w.BringToFront("Time_Img");
  w.BringToFront("Number");

  if (situation == Situation::kNewTrick && (n == 2 || n == 4)) {
    for (int side : {1, 3, 5}) {
      const int held = t.table.seats[side].cardCount;
      if (held < 1 || held > 5) continue;
      t.window.w("shanImage", side).visible = true;
      t.window.w(StackName(side)).visible = false;
    }
  }
  if (situation == Situation::kHandOver) {
    for (int j = 0; j < kHandSize; ++j) t.window.w("imgQbkuang0", j).visible = false;
  }
  if (OpensTrick(situation)) OpenTrick(t.play.lastPlay);
}

}  // namespace vorlan
