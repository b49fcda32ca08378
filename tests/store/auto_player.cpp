/*
 * Logs in from the constructor, waits up to 10 s for the login reply, and starts a playing thread
 * only when that reply accepts the account. Run takes one frame at a time and hands it to OnFrame,
 * which tracks the seat, hand, trick state and prize; OnReport plays a card or passes, and
 * OnResult records a finished game. games() and ended() read under the same mutex the thread
 * writes under, and the counters are atomics. Close stops the thread before it closes the client,
 * so the thread never reads a closed connection.
 */
#include "auto_player.h"

#include <algorithm>

#include "keys/session_key.h"
#include "protocol/messages.h"
#include "server/game_rules.h"

namespace vorlan::server::testing {
namespace {

// Seats are one-hot bits: bit 4 gives seat 2. A bit of 0, or one with several bits set, gives -1,
// which never equals a known seat.
int SeatOfBit(uint8_t bit) {
  for (int s = 0; s < kSeats; ++s) {
    if (bit == (1u << s)) return s;
  }
  return -1;
}

}  // namespace

AutoPlayer::AutoPlayer(uint16_t port, const std::string& account, const std::string& secret)
    : account_(account), client_(std::make_unique<TestClient>(port)) {
  client_->Send(TestClient::LoginFrame(account, MintSessionKey(secret, account)));
  // The server waits up to 5 s for the store; a loaded machine gets more.
  if (auto reply = client_->Next(Ms(10000))) login_ = DecodeLoginReply(*reply).result;
  // Without a thread, Stop's join is skipped because the thread is not joinable.
  if (seated()) thread_ = std::thread([this] { Run(); });
}

AutoPlayer::~AutoPlayer() { Stop(); }

void AutoPlayer::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void AutoPlayer::Close() {
  Stop();
  client_->Close();
}

std::vector<AutoPlayer::Game> AutoPlayer::games() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return games_;
}

std::optional<std::string> AutoPlayer::ended() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ended_;
}

void AutoPlayer::Run() {
  while (!stop_) {
    const auto asked = std::chrono::steady_clock::now();
    if (auto f = client_->Next(Ms(100))) {
      OnFrame(*f);
    } else if (std::chrono::steady_clock::now() - asked < Ms(50)) {
      closed_ = true;  // nothing came, and not for want of waiting: the server closed
      return;
    }
  }
}

void AutoPlayer::OnFrame(const Frame& f) {
  switch (TypeOf(f)) {
    case MsgType::UserInfo: {
      const UserInfoMsg m = DecodeUserInfo(f);
      // Only this player's own UserInfo sets the seat; other players' frames are ignored.
      if (m.account == account_) seat_ = SeatOfBit(m.seatBit());
      break;
    }
    case MsgType::ReadyReport:
      // Ready goes once per hand: Deal clears readySent_, and nothing is sent before the seat is
      // known.
      if (!readySent_ && seat_ >= 0) {
        client_->Send(ReadyFrame(seat_));
        readySent_ = true;
      }
      break;
    case MsgType::Deal: {
      const DealMsg m = DecodeDeal(f);
      hand_.assign(m.cards.begin(), m.cards.end());
      handNumber_ = m.handNumber;
      readySent_ = false;
      feeDue_ = false;
      ++deals_;
      ++handInGame_;
      break;
    }
    case MsgType::PlayReport:
      OnReport(DecodePlayReport(f));
      break;
    case MsgType::PropScore: {
      const PrizesMsg m = DecodePrizes(f);
      if (seat_ >= 0) {
        prizeGold_ = m.gold[seat_];
        prizeItem_ = m.item[seat_];
      }
      break;
    }
    case MsgType::HandResult:
      OnResult(DecodeHandResult(f));
      break;
    case MsgType::OwnGoldChange: {
      const GoldChangeMsg m = DecodeGoldChange(f);
      std::lock_guard<std::mutex> lock(mutex_);
      // Only a change that directly follows a recorded game counts as its fee. A negative change
      // of 30 on a game worth 120 leaves 90, and a positive one raises it.
      if (feeDue_ && !games_.empty())
        games_.back().gold -= m.negative ? int64_t(m.amount) : -int64_t(m.amount);
      feeDue_ = false;
      break;
    }
    case MsgType::SessionEnded: {
      std::lock_guard<std::mutex> lock(mutex_);
      ended_ = DecodeSessionEnded(f).text;
      break;
    }
    default:
      break;
  }
}

void AutoPlayer::OnReport(const PlayReportMsg& r) {
  if (SeatOfBit(r.actorBit) == seat_) {
    // Each played card removes one matching card from the hand by identity; k stays below both the
    // reported count and the hand size.
    for (int k = 0; k < r.count && k < kHandSize; ++k) {
      auto it = std::find_if(hand_.begin(), hand_.end(),
                             [&](CardWord c) { return Identity(c) == Identity(r.cards[k]); });
      if (it != hand_.end()) hand_.erase(it);
    }
  }
  // A pass leaves trickOpen_ as it was; only a real play closes the trick.
  if (OpensTrick(r.situation)) {
    trickOpen_ = true;
  } else if (!r.pass()) {
    trickOpen_ = false;
  }
  if (r.situation == Situation::kHandOver) {
    ++handsOver_;
    return;
  }
  if (SeatOfBit(r.nextBit) != seat_ || hand_.empty()) return;
  // Always legal: a single card to lead, a pass to follow.
  client_->Send(trickOpen_ ? PlayFrame(seat_, {LowestCard(hand_)}) : PassFrame(seat_));
}

void AutoPlayer::OnResult(const HandResultMsg& r) {
  // Records a game only for this seat and only when the game ends, not after each hand.
  if (SeatOfBit(r.seatBit) != seat_ || r.gameOutcome == GameOutcome::kGoesOn) return;
  const int64_t score =
      r.gameSign == result::kPositive ? int64_t(r.gameScore) : -int64_t(r.gameScore);
  std::lock_guard<std::mutex> lock(mutex_);
  // The score plus the prize: a negative score of 50 with a prize of 20 gives -30, and the table
  // fee is taken off when it arrives.
  games_.push_back({handNumber_, score + prizeGold_, prizeItem_});
  prizeGold_ = 0;
  prizeItem_ = 0;
  feeDue_ = true;
  handInGame_ = 0;
}

}  // namespace vorlan::server::testing
