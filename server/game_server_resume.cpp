// The server's side of the hand journal: the writes, queued through the
// store's thread, and the pick-up at start of the hands a killed or stopped
// run of this server left running.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <future>
#include <iostream>

#include "server/game_server.h"

namespace vorlan::server {
namespace {

// How long start-up waits for the store to list the journaled hands.
constexpr auto kResumeStoreWait = std::chrono::seconds(15);
// Longer than any commit of a healthy store, even a busy one: past it the
// store is down or far behind, and a table no longer waits for it.
constexpr auto kHoldLimit = std::chrono::milliseconds(500);
// A lease runs this long; the same as the logins' (game_server.cpp).
constexpr int64_t kResumedLeaseSeconds = 15;

int64_t UnixSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

uint64_t GameServer::JournalDeal(HandJournal hand) {
  const std::string id = hand.id;
  return QueueJournal({JournalWrite::Kind::kDeal, id, std::make_shared<const HandJournal>(std::move(hand)), {}});
}

uint64_t GameServer::JournalEntry(const std::string& hand, vorlan::server::JournalEntry entry) {
  return QueueJournal({JournalWrite::Kind::kEntry, hand, {}, std::move(entry)});
}

void GameServer::EndJournal(const std::string& hand) {
  QueueJournal({JournalWrite::Kind::kEnd, hand, {}, {}});
}

uint64_t GameServer::QueueJournal(JournalWrite write) {
  if (!options_.journal) return 0;
  journalBatch_.push_back(std::move(write));
  if (!flushPosted_) {
    // Whatever else this event writes goes in the same store job.
    flushPosted_ = true;
    asio::post(io_, [this, alive = std::weak_ptr<bool>(alive_)] {
      if (alive.expired()) return;
      flushPosted_ = false;
      FlushJournal();
    });
  }
  return journalBehind_ ? 0 : journalWrites_ + 1;
}

void GameServer::FlushJournal() {
  if (journalBatch_.empty()) return;
  const uint64_t write = ++journalWrites_;
  StoreWorker* worker = &store_;
  std::weak_ptr<bool> alive = alive_;
  worker->Submit([this, worker, alive, write, batch = std::move(journalBatch_)](PlayerStore& s) {
    const StoreResult r = s.JournalBatch(batch);
    if (r == StoreResult::Unreachable) return false;
    // Runs on the store's thread, maybe after the server is gone: no Warn.
    if (r == StoreResult::Refused) {
      std::cerr << "vorlan-server: the player store refused a journal write (" << s.lastError()
                << "); a restart will not find those hands as they are\n";
    }
    // Posted once the batch has committed; a refused write will not come
    // either, so its frames go too.
    worker->Post([this, alive, write] {
      if (!alive.expired()) JournalStored(write);
    });
    return true;
  });
  journalBatch_.clear();
}

void GameServer::HoldTable(uint64_t write, int table) {
  holding_.push_back({write, table, std::chrono::steady_clock::now()});
  // A wait already out is for an older hold: when it runs out it looks at
  // the oldest hold then. Not set anew at every play, which would cost a
  // cancel and a timer system call for each.
  if (!holdWaitOut_) WatchHolding();
}

void GameServer::JournalStored(uint64_t write) {
  journalStored_ = std::max(journalStored_, write);
  if (journalBehind_) Warn("the hand journal has caught up; plays wait for it again");
  journalBehind_ = false;
  while (!holding_.empty() && holding_.front().write <= journalStored_) {
    const int id = holding_.front().table;
    holding_.pop_front();
    tables_[id]->ReleaseFrames(journalStored_);
  }
}

void GameServer::WatchHolding() {
  holdWaitOut_ = true;
  holdTimer_.expires_at(holding_.front().since + kHoldLimit);
  holdTimer_.async_wait([this](asio::error_code ec) {
    if (ec) return;
    holdWaitOut_ = false;
    if (holding_.empty()) return;
    if (holding_.front().since + kHoldLimit > std::chrono::steady_clock::now()) {
      WatchHolding();  // the write it was set for came; a later one is waiting
      return;
    }
    Warn("the player store is slow to take the hand journal; plays go out without waiting for it");
    journalBehind_ = true;
    for (const HeldTable& h : holding_) tables_[h.table]->ReleaseFrames(UINT64_MAX);
    holding_.clear();
  });
}

void GameServer::ResumeHands() {
  if (!options_.journal) return;
  using Found = std::optional<std::vector<HandJournal>>;
  auto promise = std::make_shared<std::promise<Found>>();
  std::future<Found> future = promise->get_future();
  store_.Submit([promise, name = name_](PlayerStore& s) {
    promise->set_value(s.JournaledHands(name));
    return true;  // not retried: a start without the journal leaves it for the next
  });
  if (future.wait_for(kResumeStoreWait) != std::future_status::ready) {
    Warn("the player store did not list the journaled hands in time; none resumed");
    return;
  }
  Found hands = future.get();
  if (!hands) {
    Warn("cannot read the journaled hands; none resumed");
    return;
  }
  std::vector<std::string> accounts;
  for (const HandJournal& h : *hands) {
    for (const JournalSeat& seat : h.seats) {
      if (!seat.bot) accounts.push_back(seat.account.name);
    }
  }
  RetakeLeases(accounts);
  for (const HandJournal& h : *hands) ResumeHand(h);
}

void GameServer::ResumeHand(const HandJournal& journal) {
  std::string error;
  std::optional<ReplayedHand> replayed = Replay(journal, &error);
  bool taken = false;
  for (const JournalSeat& seat : journal.seats) taken = taken || online_.count(seat.account.name);
  if (!replayed || taken) {
    Warn("journaled hand " + journal.id + " cannot be resumed (" +
         (replayed ? "a player of it is seated elsewhere" : error) + "); it is dropped");
    EndJournal(journal.id);
    return;
  }
  tables_.push_back(std::make_unique<Table>(*this, static_cast<int>(tables_.size())));
  Table& table = *tables_.back();
  for (const std::shared_ptr<Player>& p :
       table.Resume(journal, std::move(*replayed))) {
    online_[p->account.name] = p;
  }
  Warn("resumed hand " + std::to_string(journal.number) + " at table " +
       std::to_string(table.id()) + " from " + std::to_string(journal.entries.size()) +
       " journaled actions" +
       (table.hand() && table.hand()->over() ? "; it was over and ends now"
                                             : "; waiting for its players"));
  table.Continue(replayed->deadlineMs);
}

void GameServer::RetakeLeases(const std::vector<std::string>& accounts) {
  std::weak_ptr<bool> alive = alive_;
  store_.Submit([this, alive, accounts](PlayerStore& s) {
    const int64_t now = UnixSeconds();
    std::vector<std::string> lost;
    for (const std::string& account : accounts) {
      const StoreResult r = s.TakeLease(account, now, now + kResumedLeaseSeconds);
      if (r == StoreResult::Unreachable) return false;
      if (r == StoreResult::Refused) lost.push_back(account);
    }
    if (!s.DropLeasesExcept(accounts) && s.lost()) return false;
    if (lost.empty()) return true;
    // Seated on another server while this one was down: the seat here
    // plays on by itself and the player is not taken back.
    store_.Post([this, alive, lost] {
      if (alive.expired()) return;
      for (const std::string& account : lost) {
        auto it = online_.find(account);
        if (it != online_.end() && it->second->table) it->second->table->GiveUpReturn(*it->second);
      }
    });
    return true;
  });
}

}  // namespace vorlan::server
