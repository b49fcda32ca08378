/*
 * Fills in the parts of the renderer's screen model that need more than a member read: the table
 * offsets, the window's minimised state and a one-line text dump of the state. DescribeState
 * writes, in a fixed order, the own seat bit, every seat's card count, turn and play flags, the
 * last play, the user's hand from seat 0 and whether the illegal-play notice is shown.
 */
#include "app/table_screen.h"

#include <algorithm>
#include <sstream>

#include "ui/layout.h"
#include "ui/model/widget_names.h"
#include "ui/window_chrome.h"

namespace vorlan {

int TableScreen::tableOffsetX() const { return TableOffsetX(t_); }
int TableScreen::tableOffsetY() const { return TableOffsetY(t_); }

void TableScreen::TableWindowState(bool minimised) { OnTableWindowState(t_, minimised); }

std::string TableScreen::DescribeState() const {
  const Table& t = t_;
  std::ostringstream out;
  out << "own " << int{t.table.ownSeatBit()} << " counts";
  for (const SeatRecord& s : t.table.seats) out << ' ' << s.cardCount;
  out << " myTurn " << t.table.myTurn << " canAct " << t.play.canAct << " turnOpen "
      << t.play.turnOpen << " mustLead " << t.table.mustLead << " autoPlay " << t.table.autoPlay
      << " handRunning " << t.table.handRunning << " last " << t.play.lastPlay.lastPlayGroupSize
      << ' ' << t.play.lastPlay.lastPlayCardCount;
  // The count is held to 0..kHandSize before indexing, so a negative count prints no cards.
  for (int k = 0; k < std::clamp<int>(t.play.lastPlay.lastPlayCardCount, 0, kHandSize); ++k) {
    // The mask 0xFF keeps the rank and drops the suit nibble stored from bit 16 of each last-play
    // entry.
    out << (k ? ',' : ' ') << (t.play.lastPlay.lastPlayCards[k] & 0xFF);
  }
  // A count of zero or below prints a dash in place of the cards.
  if (t.play.lastPlay.lastPlayCardCount <= 0) out << " -";
  // The hand: rank, wild flag and picture of each slot, in hand order.
  out << " hand";
  const int count = std::clamp<int>(t.table.seats[0].cardCount, 0, kHandSize);
  for (int k = 0; k < count; ++k) {
    const HandSlot& s = t.table.seats[0].handSlots[k];
    out << (k ? ',' : ' ') << int{RankOf(s.card)} << ':' << IsWild(s.card) << ':' << s.pictureIndex;
  }
  if (count == 0) out << " -";
  // The notice is looked up in the map without creating it, and a window not in the map counts as
  // hidden.
  const auto notice = t.forms.all().find(kIllegalPlayWindow);
  out << " notice " << (notice != t.forms.all().end() && notice->second->visible);
  return out.str();
}

}  // namespace vorlan
