// The deal and the play reports at table level: the bookkeeping between
// hands, whose turn it is, the turn countdown and when the action buttons
// appear. The cards themselves are drawn by the table view.
#include <algorithm>

#include "chat/speech_bubble.h"
#include "play/play_action.h"
#include "play/table_view.h"
#include "props/prop_boxes.h"
#include "protocol/messages.h"
#include "settlement/settlement_windows.h"
#include "table/clock.h"
#include "table/handlers.h"
#include "table/seats.h"
#include "transport/lobby_link.h"
#include "transport/pump.h"
#include "ui/model/widget_names.h"
#include "ui/pictures.h"
#include "ui/widget_sets.h"

namespace vorlan {
namespace {

constexpr int kDefaultCountdown = 20;

void ReleaseHeld(Table& t, ParkedRequest& request) {
  if (request.frame[kTypeByte] == 0 || request.waiting) return;
  SendFrame(t.link, request.frame);
  request.frame[kTypeByte] = 0;
}

// `Time_Img` beside the seat that acts next, `Number` inside it.
void PlaceCountdown(Table& t, int n) {
  Form& w = t.window;
  Widget& clock = w.w(kClockFace);
  const double sx = t.ui.scaleX, sy = t.ui.scaleY;
  const double width = clock.width, height = clock.height;
  switch (n) {
    case 0: clock.left = 752 * sx; clock.top = 528 * sy; break;
    case 1:
      clock.left = 0.5 * width;
      clock.top = w.w(kLeftPortraitFrame).top - height;
      break;
    case 2: clock.left = 0.2 * width; clock.top = 130 * sy; break;
    case 3: clock.left = 390 * sx; clock.top = 95 * sy; break;
    case 4: clock.left = 1024 * sx - 2.5 * width; clock.top = 130 * sy; break;
    default:
      clock.left = 1024 * sx - 1.5 * width;
      clock.top = w.w(kRightPortraitFrame).top - height;
      break;
  }
  Widget& number = w.w(kClockNumber);
  number.left = clock.left + 48 * sx;
  number.top = clock.top + 5 * sy;
  w.BringToFront(kClockFace);
  w.BringToFront(kClockNumber);
}

int CardsInHands(const Table& t) {
  int sum = 0;
  for (const SeatRecord& s : t.table.seats) sum += s.cardCount;
  return sum;
}

// A new hand empties the board's main lists; the tallies go only after a
// finished game.
void ClearScoreLists(Table& t) {
  Form& score = ScoreWindow(t);
  for (int p = 0; p < kSeats; ++p) {
    score.w(kScoreColumns, p).items.clear();
    if (t.settlement.clearTalliesPending) score.w(kScoreColumns, p + kSeats).items.clear();
  }
  t.settlement.clearTalliesPending = false;
}

// A deal brings a minimised table back in front of the lobby.
void ComeBackForTheDeal(Table& t) {
  t.window.minimised = false;
  RestoreBubbles(t);
  t.hooks.minimizeLobby(t);
  t.window.focused = true;
}

void ShowHandMarkers(Table& t) {
  for (int i = 0; i <= 1; ++i) {
    Widget& marker = t.window.w(kDealerHand, i);
    LoadResourcePicture(t, marker, t.ui.pictures.handMarker);
    marker.visible = true;
  }
}

// A table with a wealth multiplier shows it in place of the stake notes.
void ShowWealthOrStake(Table& t) {
  if (t.table.wealthMultiplier != 0) {
    t.window.w(kStakeNote, 1).visible = false;
    t.window.w(kStakeNote, 2).visible = false;
    t.window.w(kWealthIcon).visible = true;
    t.window.w(kWealthFactor).visible = true;
  } else {
    t.window.w(kWealthIcon).visible = false;
    t.window.w(kWealthFactor).visible = false;
  }
}

}  // namespace

void OnDeal(Table& t, const Frame& f) {
  t.table.leaveIsFreeHeld = false;
  for (ParkedRequest& request : t.link.parked) ReleaseHeld(t, request);
  t.link.deferUserLeft = false;
  // Only the second kind stops waiting at the deal.
  t.link.parked[1].waiting = false;
  t.table.dealSeen = true;
  t.table.randomSeatMode = false;
  ResetPropDisplay(t);
  t.table.gameStarted = true;
  ClearScoreLists(t);

  ResetTableForHand(t);
  t.hooks.postToLobby(t, kLobbyDealt);
  if (t.window.minimised && !t.table.timeoutAutoPlay) ComeBackForTheDeal(t);
  if (t.ended) return;
  const DealMsg deal = DecodeDeal(f);
  t.table.handNumber = deal.handNumber;
  t.table.tableChangePending = true;

  DisableJob(t.link, kJobReadyCountdown);
  t.hooks.stopKeepAlive(t);
  t.forms[kLeaveWindow].Hide();

  DisableJob(t.link, kJobTurnCountdown);
  for (int p = 0; p < kSeats; ++p) {
    t.window.w(kReadyMark, p).visible = false;
    t.table.seats[p].cardCount = 0;
  }
  ShowDeal(t, deal);

  t.table.handRunning = true;
  ShowHandMarkers(t);
  t.table.mustLead = false;
  t.play.turnOpen = false;
  ShowWealthOrStake(t);
}

namespace {

// The turn's length: one second under auto-play; a new trick (situation 1)
// gives 25 s, following (0) 15 s; other situations keep what was set.
void SetTurnSeconds(Table& t, Situation situation) {
  if (t.table.autoPlay) {
    t.table.turnSeconds = 1;
  } else if (situation == Situation::kNewTrick) {
    t.table.turnSeconds = 25;
  } else if (situation == Situation::kFollow) {
    t.table.turnSeconds = 15;
  }
}

// Before the reported play is drawn: a new trick clears the table, a pass
// is marked at the seat that passed, and that seat's earlier play goes.
void ClearForReport(Table& t, Situation situation, int p, bool pass, int inHands) {
  if (OpensTrick(situation)) {
    for (int q = 0; q < kSeats; ++q) TakeOffTable(t, q);
  }
  if (pass && inHands < kSeats * kHandSize && p >= 1) {
    Widget& mark = t.window.w(kPassMark, p);
    LoadResourcePicture(t, mark, t.ui.pictures.passMarks[p - 1]);
    mark.visible = true;
    t.window.BringToFront(kPassMark, p);
  }
  // An earlier play of the seat that acted, if still lying there, goes.
  if (t.play.shownPlay[p].count >= 1 && t.play.shownPlay[p].count <= 8) TakeOffTable(t, p);
}

// The user's seat acts next: the action buttons come up, and a lead shows
// which side seats still hold cards.
void OfferOwnTurn(Table& t, Situation situation) {
  TakeOffTable(t, 0);
  if (OpensTrick(situation)) OpenTrick(t.play.lastPlay);
  if (situation == Situation::kHandOver) {
    for (int side : kSidePositions) t.window.w(StackName(side)).visible = false;
  }
  if (situation < Situation::kHandOver) {
    const bool leading = MustLead(situation);
    ShowActionButtons(t, leading);
    if (leading) {
      t.table.mustLead = true;
      for (int side : kSidePositions)
        t.window.w(kFewCardsStack, side).visible = t.table.seats[side].cardCount > 0;
      for (int side : kSidePositions) t.window.w(StackName(side)).visible = false;
    }
  }
  t.hint.hintCursor = 0;
}

// The clock moves beside the seat that acts next; the turn is the user's
// when that seat is theirs. Returns the seat's screen position.
int PassTurnTo(Table& t, uint8_t next) {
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
  return n;
}

// The turn countdown runs from the reported seconds (one under timed-out
// auto-play, the default when the report gives none).
void StartTurnCountdown(Table& t, uint8_t reportedSeconds) {
  ArmJob(t.link, kJobTurnCountdown);
  if (t.table.timeoutAutoPlay) {
    t.table.countdown = 1;
  } else {
    t.table.countdown = reportedSeconds > 1 ? reportedSeconds : kDefaultCountdown;
  }
  ShowCountdownNumber(t);
  Form& w = t.window;
  w.w(kClockNumber).visible = true;
  w.w(kClockFace).visible = true;
  w.BringToFront(kClockFace);
  w.BringToFront(kClockNumber);
}

// A new trick for a seat across the table shows the side seats' few cards
// face down; the end of the hand's play takes the wild-card frames away.
void ShowTrickEnd(Table& t, Situation situation, int n) {
  if (situation == Situation::kNewTrick && (n == 2 || n == 4)) {
    for (int side : kSidePositions) {
      const int held = t.table.seats[side].cardCount;
      if (held < 1 || held > 5) continue;
      t.window.w(kFewCardsStack, side).visible = true;
      t.window.w(StackName(side)).visible = false;
    }
  }
  if (situation == Situation::kHandOver) {
    for (int j = 0; j < kHandSize; ++j) t.window.w(kWildFrame0, j).visible = false;
  }
}

}  // namespace

void OnPlayReport(Table& t, const Frame& f) {
  const PlayReportMsg report = DecodePlayReport(f);
  const Situation situation = report.situation;
  const uint8_t next = report.nextBit;
  const bool pass = report.pass();

  t.play.ownPlaySent = false;
  for (int p = 0; p < kSeats; ++p) t.window.w(kPassMark, p).visible = false;
  const int inHands = CardsInHands(t);
  SetTurnSeconds(t, situation);
  t.play.turnOpen = false;

  const int p = PositionOf(t, report.actorBit);
  ClearForReport(t, situation, p, pass, inHands);
  t.table.mustLead = false;
  if (next == t.table.ownSeatBit()) OfferOwnTurn(t, situation);
  const int n = PassTurnTo(t, next);

  if (!pass) ShowReportedPlay(t, report);
  StartTurnCountdown(t, report.countdown);
  ShowTrickEnd(t, situation, n);
  if (OpensTrick(situation)) OpenTrick(t.play.lastPlay);
}

}  // namespace vorlan
