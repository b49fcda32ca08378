#include "server/table.h"

#include <algorithm>

#include "server/game_server.h"
#include "server/seat_names.h"
#include "server/wire.h"
#include "server/prop_shop.h"

namespace vorlan::server {
namespace {

// Frames kept for a dropped player; a hand produces far fewer.
constexpr std::size_t kMaxMissedFrames = 256;
constexpr auto kChatInterval = std::chrono::milliseconds(300);

const char* RefusalName(Refusal r) {
  switch (r) {
    case Refusal::kNone: return "none";
    case Refusal::kHandOver: return "hand over";
    case Refusal::kNotYourTurn: return "not your turn";
    case Refusal::kNotHeld: return "cards not held";
    case Refusal::kNotAGroup: return "not a group";
    case Refusal::kDoesNotBeat: return "does not beat";
    case Refusal::kMustLead: return "must lead";
  }
  return "?";
}

}  // namespace

Table::Table(GameServer& server, int id)
    : server_(server),
      id_(id),
      turnTimer_(server.io()),
      readyTimer_(server.io()),
      botTimer_(server.io()),
      returnTimer_(server.io()) {}

Table::~Table() = default;

bool Table::HasFreeSeat() const {
  return std::any_of(seats_.begin(), seats_.end(), [](const auto& p) { return p == nullptr; });
}

int Table::HumanCount() const {
  return static_cast<int>(std::count_if(seats_.begin(), seats_.end(), [](const auto& p) { return p && !p->bot; }));
}

void Table::SendTo(int seat, const Frame& frame) {
  Player* p = seats_[seat].get();
  if (!p || p->bot) return;
  if (p->conn && p->conn->open()) {
    p->conn->Send(frame, p->token);
  } else if (p->gone && p->mayReconnect) {
    // Talk while away is not part of the hand; kept, a chatty table could
    // push a player past the limit below and cost them the seat.
    if (IsType(frame, MsgType::Chat)) return;
    if (p->missed.size() >= kMaxMissedFrames) {
      p->mayReconnect = false;  // too far behind to pick up again
      std::vector<Frame>().swap(p->missed);
      JournalAutomatic(seat);
      return;
    }
    p->missed.push_back(frame);
  }
}

void Table::Broadcast(const Frame& frame) {
  for (int s = 0; s < kSeats; ++s) SendTo(s, frame);
}

void Table::Seat(const std::shared_ptr<Player>& player) {
  for (int s = 0; s < kSeats; ++s) {
    if (!seats_[s]) {
      SeatPlayer(player, s);
      return;
    }
  }
}

void Table::SeatPlayer(const std::shared_ptr<Player>& player, int seat) {
  const ServerOptions& o = server_.options();
  player->table = this;
  player->seat = seat;
  player->ready = false;
  player->gone = false;
  NameForSeat(*player, seat, seats_);
  seats_[seat] = player;
  if (handInGame_ > 0) ResetGame();  // a new face starts a new game

  SendTo(seat, BuildTableStatus(o.wealth, true));
  for (int s = 0; s < kSeats; ++s) {
    if (seats_[s]) SendTo(seat, BuildUserInfo({&seats_[s]->account, s, seats_[s]->ready, o.wealth}, seat));
  }
  for (int s = 0; s < kSeats; ++s) {
    if (s != seat && seats_[s]) SendTo(s, BuildUserInfo({&player->account, seat, false, o.wealth}, s));
  }
  if (!player->bot) {
    ChatMsg welcome;  // no seat: a notice from the server
    welcome.text = "欢迎来到" + o.room + "，打完一局（3盘）再走！";
    SendTo(seat, EncodeChat(welcome));
  }
  server_.Log("table " + std::to_string(id_) + ": " + player->account.name + " sits at seat " + std::to_string(seat));

  if (player->bot) MarkReady(seat);
  if (HasFreeSeat()) {
    if (o.bots && !botsPending_ && HumanCount() > 0) {
      botsPending_ = true;
      botTimer_.expires_after(std::chrono::milliseconds(o.botDelayMs));
      botTimer_.async_wait([this](asio::error_code ec) {
        if (ec) return;
        botsPending_ = false;
        FillWithBots();
      });
    }
  } else {
    StartReadyPhase();
  }
}

void Table::FillWithBots() {
  if (HumanCount() == 0 || hand_) return;
  for (int s = 0; s < kSeats; ++s) {
    if (!seats_[s]) SeatPlayer(server_.NewBot(), s);
  }
}

void Table::MarkReady(int seat) {
  Player* p = seats_[seat].get();
  if (!p || p->ready || hand_) return;
  p->ready = true;
  Broadcast(BuildReadyReport(p->account.name));
  MaybeDeal();
}

void Table::StartReadyPhase() {
  const ServerOptions& o = server_.options();
  readyTimer_.expires_after(std::chrono::seconds(o.readySeconds) + std::chrono::milliseconds(o.graceMs));
  readyTimer_.async_wait([this](asio::error_code ec) {
    if (ec || hand_ || HasFreeSeat()) return;
    // Whoever has not pressed ready by now plays all the same.
    for (auto& p : seats_) p->ready = true;
    StartHand();
  });
  for (int s = 0; s < kSeats; ++s) {
    if (seats_[s] && seats_[s]->bot) MarkReady(s);
  }
}

void Table::MaybeDeal() {
  if (hand_ || HasFreeSeat()) return;
  if (std::all_of(seats_.begin(), seats_.end(), [](const auto& p) { return p->ready; })) StartHand();
}

void Table::StartHand() {
  readyTimer_.cancel();
  handNumber_ = server_.NextHandNumber(handNumber_);
  for (auto& p : seats_) {
    if (p) p->wrongReconnects = 0;
  }
  Deal deal = DealCards(server_.rng());
  int leader = nextLeader_;
  if (leader < 0) {
    // A game opens with the holder of the lowest card.
    Cards all;
    for (const Cards& h : deal) all.insert(all.end(), h.begin(), h.end());
    const CardWord low = LowestCard(all);
    for (int s = 0; s < kSeats; ++s) {
      if (std::find(deal[s].begin(), deal[s].end(), low) != deal[s].end()) leader = s;
    }
  }
  JournalDeal(deal, leader);  // first: the cards go out once it is stored
  for (int s = 0; s < kSeats; ++s) SendTo(s, BuildDeal(deal[s], handNumber_));
  hand_.emplace(std::move(deal), leader);
  server_.Log("table " + std::to_string(id_) + ": hand " + std::to_string(handNumber_) + " dealt, seat " +
              std::to_string(leader) + " leads");
  // The opening report is no action: the deal's journal implies it.
  Broadcast(BuildPlayReport(hand_->Opening(), server_.options().turnSeconds));
  ScheduleTurn();
}

void Table::Apply(const Action& action) {
  // Journaled first: the report goes out once the action is stored.
  const bool over = hand_->over();
  JournalAction(action, over ? std::chrono::milliseconds(0) : ScheduleTurn());
  Broadcast(BuildPlayReport(action, server_.options().turnSeconds));
  if (!action.cards.empty() && seats_[action.actor]->bot) BotChat(action.actor);
  if (over) FinishHand();
}

std::chrono::milliseconds Table::ScheduleTurn(std::optional<std::chrono::milliseconds> given) {
  const ServerOptions& o = server_.options();
  const Player& p = *seats_[hand_->turn()];
  // Bots and players who walked away act after the bot delay; everyone else
  // gets the announced turn and the grace period.
  const bool automatic = p.bot || (p.gone && !p.mayReconnect);
  const auto delay = given ? *given
                     : automatic ? std::chrono::milliseconds(o.botDelayMs)
                                 : std::chrono::seconds(o.turnSeconds) + std::chrono::milliseconds(o.graceMs);
  turnDue_ = std::chrono::steady_clock::now() + delay;
  // Most turns end in a play well before their time, and the next turn runs
  // out later still: a wait already out for an earlier moment is left to
  // run and wait again, rather than cancelled and set anew at every play.
  if (!turnWaitOut_ || turnDue_ < turnWaitUntil_) WaitForTurnDue();
  return std::chrono::duration_cast<std::chrono::milliseconds>(delay);
}

void Table::WaitForTurnDue() {
  turnWaitOut_ = true;
  turnWaitUntil_ = turnDue_;
  turnTimer_.expires_at(turnDue_);
  turnTimer_.async_wait([this](asio::error_code ec) {
    if (ec) return;  // cancelled: a newer wait, or none, has taken over
    turnWaitOut_ = false;
    if (!hand_ || turnDue_ == std::chrono::steady_clock::time_point{}) return;
    if (std::chrono::steady_clock::now() < turnDue_) {
      WaitForTurnDue();  // the turn was given more time since
      return;
    }
    turnDue_ = {};
    OnTurnTimer();
  });
}

void Table::StopTurnTimer() {
  turnDue_ = {};
  turnWaitOut_ = false;
  turnTimer_.cancel();
}

void Table::OnTurnTimer() {
  const int seat = hand_->turn();
  Player& p = *seats_[seat];
  Action action;
  if (p.bot || (p.gone && !p.mayReconnect)) {
    Cards play = ChooseBotPlay(hand_->cards(seat), hand_->last());
    Refusal r = play.empty() ? hand_->Pass(seat, &action) : hand_->Play(seat, play, &action);
    if (r != Refusal::kNone) action = hand_->TimeOut();  // cannot happen with a sound strategy
  } else {
    action = hand_->TimeOut();
    // A client draws its own plays when it sends them and ignores reports of
    // them, so cards played here for a dropped player would stay in the hand
    // it shows. No list of missed frames mends that: the seat plays on by
    // itself and a reconnect is refused. A pass changes no cards and is fine.
    if (p.gone && p.mayReconnect && !action.cards.empty()) {
      p.mayReconnect = false;
      std::vector<Frame>().swap(p.missed);
    }
  }
  Apply(action);
}

void Table::OnFrame(Player& player, const Frame& frame) {
  const int seat = player.seat;
  switch (TypeOf(frame)) {
    case MsgType::KeepAlive:
      break;
    case MsgType::TableNotice:
      if (NoticeKindOf(frame) == notice::kReady) {
        MarkReady(seat);
      } else if (NoticeKindOf(frame) == notice::kStatus) {  // the player leaves
        HandleLeave(player, false);
      }
      break;
    case MsgType::Play: {
      if (!hand_) break;
      auto req = ParsePlay(frame);
      if (!req) break;
      Action action;
      Refusal r = req->pass ? hand_->Pass(seat, &action) : hand_->Play(seat, req->cards, &action);
      if (r != Refusal::kNone) {
        server_.Log("table " + std::to_string(id_) + ": refused from " + player.account.name + ": " + RefusalName(r));
        break;
      }
      Apply(action);
      break;
    }
    case MsgType::Chat: {
      const auto now = std::chrono::steady_clock::now();
      if (now - player.lastChat < kChatInterval) break;
      auto relay = RelayChat(frame, seat);
      if (!relay) break;
      player.lastChat = now;
      Broadcast(*relay);
      break;
    }
    case MsgType::PropRequest:
      server_.AnswerShop(seats_[seat], frame);
      break;
    default:
      break;  // anything else from a seated player means nothing here
  }
}

void Table::OnShopAnswer(Player& player, const ShopAnswer& answer) {
  if (player.seat < 0 || seats_[player.seat].get() != &player) return;
  SendTo(player.seat, answer.reply);
  if (answer.spent > 0) {
    for (int t = 0; t < kSeats; ++t) SendTo(t, BuildGoldChange(t == player.seat, -answer.spent, player.account.name));
  }
}

void Table::OnDisconnect(Player& player) {
  player.conn.reset();
  if (hand_) {
    ++player.account.disconnects;
    HandleLeave(player, true);
  } else {
    Remove(player.seat);
  }
}

void Table::OnReconnect(Player& player) {
  player.gone = false;
  player.mayReconnect = false;
  const std::vector<Frame> missed = std::move(player.missed);
  player.missed.clear();
  if (heldUntil_) Hold(player.conn);  // what was missed may wait on the journal too
  for (const Frame& f : missed) player.conn->Send(f, player.token);
  // The client's countdown stood still while it was away: give the turn its
  // full time again rather than acting for a player who is back.
  if (hand_ && hand_->turn() == player.seat) ScheduleTurn();
}

void Table::EndSession(Player& player, const std::string& text) {
  SendTo(player.seat, BuildSessionEnded(text));
  if (player.conn) {
    player.conn->SetHandlers(nullptr, nullptr);
    player.conn->CloseAfterSending();
    player.conn.reset();
  }
  HandleLeave(player, false);
}

void Table::HandleLeave(Player& player, bool mayReconnect) {
  if (!hand_) {
    Remove(player.seat);
    return;
  }
  player.gone = true;
  player.mayReconnect = mayReconnect;
  if (!mayReconnect) JournalAutomatic(player.seat);
  if (!mayReconnect && player.conn) {
    player.conn->SetHandlers(nullptr, nullptr);
    player.conn->CloseAfterSending();
    player.conn.reset();
  }
  if (hand_->turn() == player.seat) ScheduleTurn();
}

void Table::Remove(int seat, const std::string& settlementId) {
  std::shared_ptr<Player> p = std::move(seats_[seat]);
  if (!p) return;
  const ServerOptions& o = server_.options();
  if (!p->bot && (handInGame_ > 0 || hand_)) {
    // Walking out of a game that is not over costs the worst place's score.
    const int64_t penalty = std::min<int64_t>(p->account.gold, int64_t{5} * o.stake);
    p->account.gold -= penalty;
    ++p->account.losses;
  }
  if (handInGame_ > 0) ResetGame();
  Broadcast(BuildUserLeft(p->account.name));
  server_.Log("table " + std::to_string(id_) + ": " + p->account.name + " leaves seat " + std::to_string(seat));
  p->table = nullptr;
  p->seat = -1;
  if (!p->bot) server_.Release(*p, settlementId);

  if (HumanCount() == 0) {
    // Nobody to play for: the bots get up too and the table is free again.
    for (auto& s : seats_) s.reset();
    StopTurnTimer();
    readyTimer_.cancel();
    botTimer_.cancel();
    returnTimer_.cancel();
    botsPending_ = false;
    hand_.reset();
    ResetGame();
    return;
  }
  readyTimer_.cancel();
  if (o.bots && !botsPending_ && !hand_) {
    botsPending_ = true;
    botTimer_.expires_after(std::chrono::milliseconds(o.botDelayMs));
    botTimer_.async_wait([this](asio::error_code ec) {
      if (ec) return;
      botsPending_ = false;
      FillWithBots();
    });
  }
}

std::array<int, kSeats> Table::AwardPrizes() {
  auto roll = [this](int upTo) { return server_.rng().Between(0, upTo); };
  const auto prizes = DrawPrizes(gameScore_, server_.options().stake, server_.options().itemPercent, roll);
  Broadcast(PrizeFrame(prizes));
  for (int s = 0; s < kSeats; ++s) {
    Account& a = seats_[s]->account;
    // Written with the game's end below, once. No gold-change frame: a
    // client with the prop plug-in adds the prize itself when it settles the
    // hand, and would count a second one twice.
    a.gold += prizes[s].gold;
  }
  std::array<int, kSeats> items{};
  for (int s = 0; s < kSeats; ++s) items[s] = prizes[s].item;
  return items;
}

void Table::ResetGame() {
  handInGame_ = 0;
  gameScore_.fill(0);
  nextLeader_ = -1;
}

std::array<HandResultFields, kSeats> Table::ScoreHand(bool gameEnds) {
  const ServerOptions& o = server_.options();
  std::array<HandResultFields, kSeats> results;
  for (int s = 0; s < kSeats; ++s) {
    Account& a = seats_[s]->account;
    HandResultFields& r = results[s];
    r.seat = s;
    r.stake = o.stake;
    r.remaining = hand_->cards(s);
    r.place = hand_->place(s);
    r.handScore = int64_t{PlaceScore(r.place)} * o.stake;
    r.handOutcome = r.handScore > 0 ? HandOutcome::kWon : HandOutcome::kLost;
    gameScore_[s] += r.handScore;
    if (gameEnds) {
      r.subtotal = gameScore_[s];
      int64_t g = r.subtotal * o.wealth;
      // Nobody wins more than they could have lost, nor loses more than
      // they have.
      if (g > a.gold) {
        g = a.gold;
        r.capped = true;
      }
      if (g < -a.gold) g = -a.gold;
      r.gameScore = g;
      r.gameOutcome = r.subtotal > 0 ? GameOutcome::kWon : GameOutcome::kLost;
      a.gold += g;
      a.points = std::max<int64_t>(0, a.points + r.subtotal / o.stake);
      a.level = LevelForPoints(a.points);
      ++(r.gameOutcome == GameOutcome::kWon ? a.wins : a.losses);
      if (r.gameOutcome == GameOutcome::kWon) r.winnerText = "恭喜您赢了这一局！";
    }
    r.level = a.level;
  }
  return results;
}

void Table::ChargeFeesAndSave(const std::array<int, kSeats>& items) {
  const ServerOptions& o = server_.options();
  std::vector<std::pair<Player*, int>> humans;
  for (int s = 0; s < kSeats; ++s) {
    Account& a = seats_[s]->account;
    const int64_t fee = std::min(o.fee, a.gold);
    if (fee > 0) {
      a.gold -= fee;
      for (int t = 0; t < kSeats; ++t) SendTo(t, BuildGoldChange(t == s, -fee, a.name));
    }
    if (!seats_[s]->bot) humans.emplace_back(seats_[s].get(), items[s]);
  }
  // The game's score, prizes and fees: one settlement, applied once, under
  // the hand's id so that a hand finished again after a restart is not.
  server_.Settle("game", handNumber_, humans, handId_);
}

bool Table::RemovePlayersShortOfGold() {
  const ServerOptions& o = server_.options();
  uint8_t removed = 0, changeRoom = 0;
  for (int s = 0; s < kSeats; ++s) {
    Player* p = seats_[s].get();
    if (!p) continue;
    if (p->bot && p->account.gold < o.minGold) p->account.gold = o.startGold;
    if (!p->bot && p->account.gold < o.minGold) {
      removed |= SeatBit(s);
      if (p->account.gold > 0) changeRoom |= SeatBit(s);
    }
  }
  if (!removed) return true;
  Broadcast(BuildRemoval(removed, changeRoom));
  for (int s = 0; s < kSeats; ++s) {
    if (removed & SeatBit(s)) {
      Player& p = *seats_[s];
      if (p.conn) {
        p.conn->SetHandlers(nullptr, nullptr);
        p.conn->CloseAfterSending();
        p.conn.reset();
      }
      Remove(s);
    }
  }
  return HumanCount() != 0;
}

void Table::FinishHand() {
  StopTurnTimer();
  returnTimer_.cancel();
  const std::string handId = handId_;
  ++handInGame_;
  const bool gameEnds = handInGame_ == kHandsPerGame;

  const std::array<HandResultFields, kSeats> results = ScoreHand(gameEnds);
  std::array<int, kSeats> items{};
  if (gameEnds) items = AwardPrizes();
  for (const HandResultFields& r : results) Broadcast(BuildHandResult(r));
  server_.Log("table " + std::to_string(id_) + ": hand " + std::to_string(handNumber_) + " over");

  if (gameEnds) {
    ChargeFeesAndSave(items);
    ResetGame();
  } else {
    nextLeader_ = hand_->winner();
  }
  hand_.reset();
  for (auto& p : seats_) p->ready = false;

  // Players who went away during the hand give up their seats now; their
  // settlements too are the hand's, once.
  for (int s = 0; s < kSeats; ++s) {
    if (seats_[s] && seats_[s]->gone) Remove(s, handId + "-" + seats_[s]->account.name);
  }
  // Last, behind the hand's settlements in the store's queue.
  server_.EndJournal(handId);
  if (HumanCount() == 0) return;
  if (gameEnds && !RemovePlayersShortOfGold()) return;
  if (HasFreeSeat()) return;  // Remove() has called the bots already
  StartReadyPhase();
}

void Table::BotChat(int seat) {
  // Now and then, not after every play: a table of bots that talk all the
  // time would drown the ticker.
  std::uniform_int_distribution<int> dice(1, server_.options().botPhraseOdds);
  if (dice(server_.rng()) != 1) return;
  std::uniform_int_distribution<int> list(1, 2);
  const int l = list(server_.rng());
  std::uniform_int_distribution<int> index(0, l == 1 ? 15 : 17);
  Broadcast(BuildCannedPhrase(seat, seats_[seat]->account.male, l, index(server_.rng())));
}

}  // namespace vorlan::server
