// The table's hand journal: what it writes while a hand runs, and how it
// takes up a journaled hand again after a restart.
#include <chrono>

#include "server/game_server.h"
#include "server/table.h"

namespace vorlan::server {
namespace {

int64_t UnixMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The client retries a lost connection every 3 s: a resumed turn never
// runs out before the first retry and the grace after it.
constexpr std::chrono::milliseconds kReconnectRetry(3000);

}  // namespace

uint8_t Table::AutomaticSeats() const {
  uint8_t bits = 0;
  for (int s = 0; s < kSeats; ++s) {
    const Player* p = seats_[s].get();
    if (p && !p->bot && p->gone && !p->mayReconnect) bits |= static_cast<uint8_t>(1 << s);
  }
  return bits;
}

void Table::JournalDeal(const Deal& deal, int leader) {
  handId_ = server_.NewHandId();
  journalSeq_ = 0;
  if (!server_.journaling()) return;
  HandJournal j;
  j.id = handId_;
  j.server = server_.name();
  j.table = id_;
  j.number = handNumber_;
  j.leader = leader;
  j.handInGame = handInGame_;
  j.started = UnixMs() / 1000;
  for (int s = 0; s < kSeats; ++s) {
    const Player& p = *seats_[s];
    JournalSeat& seat = j.seats[s];
    seat.bot = p.bot;
    seat.account = p.account;
    seat.token = p.token;
    seat.keyNonce = p.keyNonce;
    seat.gameScore = gameScore_[s];
    seat.dealt = deal[s];
  }
  HoldFrames(server_.JournalDeal(std::move(j)));
}

void Table::JournalAction(const Action& action, std::chrono::milliseconds turn) {
  JournalEntry e;
  e.seq = ++journalSeq_;
  e.seat = action.actor;
  e.kind = action.cards.empty() ? JournalEntry::Kind::kPass : JournalEntry::Kind::kPlay;
  e.cards = action.cards;
  e.deadlineMs = hand_->over() ? 0 : UnixMs() + turn.count();
  e.automatic = AutomaticSeats();
  HoldFrames(server_.JournalEntry(handId_, std::move(e)));
}

void Table::HoldFrames(uint64_t write) {
  if (!write) return;
  if (!heldUntil_) server_.HoldTable(write, id_);
  heldUntil_ = write;
  for (const auto& p : seats_) {
    if (p && p->conn && p->conn->open()) Hold(p->conn);
  }
}

void Table::Hold(const std::shared_ptr<Connection>& conn) {
  // Compared by owner, without locking each: this runs for every seat at
  // every play.
  for (const auto& h : held_) {
    if (!h.owner_before(conn) && !conn.owner_before(h)) return;
  }
  conn->Hold();
  held_.push_back(conn);
}

void Table::ReleaseFrames(uint64_t stored) {
  if (!heldUntil_) return;
  if (heldUntil_ > stored) {
    server_.HoldTable(heldUntil_, id_);  // a later write of this table is still on its way
    return;
  }
  heldUntil_ = 0;
  for (const auto& h : held_) {
    if (auto conn = h.lock()) conn->Release();
  }
  held_.clear();
}

void Table::JournalAutomatic(int seat) {
  if (!hand_) return;
  JournalEntry e;
  e.seq = ++journalSeq_;
  e.seat = seat;
  e.kind = JournalEntry::Kind::kAutomatic;
  e.automatic = AutomaticSeats();
  server_.JournalEntry(handId_, std::move(e));
}

std::vector<std::shared_ptr<Player>> Table::Resume(const HandJournal& journal, ReplayedHand replayed) {
  const uint8_t automatic = replayed.automatic;
  const int turnSeconds = server_.options().turnSeconds;
  std::vector<std::shared_ptr<Player>> humans;
  for (int s = 0; s < kSeats; ++s) {
    const JournalSeat& seat = journal.seats[s];
    auto p = std::make_shared<Player>();
    p->bot = seat.bot;
    p->account = seat.account;
    p->stored = seat.account;
    p->token = seat.token;
    p->keyNonce = seat.keyNonce;
    p->table = this;
    p->seat = s;
    p->ready = true;
    if (!p->bot) {
      // Away until they reconnect, like a player whose connection dropped.
      p->gone = true;
      p->mayReconnect = !(automatic & (1 << s));
      // The client takes a repeat of the frame it last took as already seen.
      if (replayed.last) {
        p->missed.push_back(BuildPlayReport(*replayed.last, turnSeconds));
      } else {
        p->missed.push_back(BuildDeal(seat.dealt, journal.number));
        p->missed.push_back(BuildPlayReport(replayed.hand.Opening(), turnSeconds));
      }
      humans.push_back(p);
    }
    gameScore_[s] = seat.gameScore;
    seats_[s] = std::move(p);
  }
  handNumber_ = journal.number;
  handId_ = journal.id;
  handInGame_ = journal.handInGame;
  journalSeq_ = static_cast<int64_t>(journal.entries.size());
  hand_.emplace(std::move(replayed.hand));
  return humans;
}

void Table::Continue(int64_t deadlineMs) {
  if (hand_->over()) {
    // The last action was journaled, the end of the hand was not: it ends
    // now, its settlement under the hand's id (made once, whoever made it).
    FinishHand();
    return;
  }
  const ServerOptions& o = server_.options();
  const Player& p = *seats_[hand_->turn()];
  if (!p.bot && p.mayReconnect) {
    const auto full = std::chrono::milliseconds(o.turnSeconds * 1000 + o.graceMs);
    const auto least = kReconnectRetry + std::chrono::milliseconds(o.graceMs);
    ScheduleTurn(std::chrono::milliseconds(
        ResumedTurnMs(deadlineMs, UnixMs(), full.count(), least.count())));
  } else {
    ScheduleTurn();
  }
  returnTimer_.expires_after(std::chrono::seconds(o.resumeWaitSeconds));
  returnTimer_.async_wait([this](asio::error_code ec) {
    if (ec || !hand_) return;
    for (auto& seat : seats_) {
      if (seat && !seat->bot && seat->gone && seat->mayReconnect) GiveUpReturn(*seat);
    }
  });
}

void Table::GiveUpReturn(Player& player) {
  if (!hand_ || !player.gone || !player.mayReconnect) return;
  server_.Log("table " + std::to_string(id_) + ": " + player.account.name +
              " did not come back; the server plays for them");
  player.mayReconnect = false;
  player.missed.clear();
  JournalAutomatic(player.seat);
  if (hand_->turn() == player.seat) ScheduleTurn();
}

}  // namespace vorlan::server
