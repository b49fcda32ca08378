/*
 * Drives six test clients through login, ready, deal and play against a running server while
 * keeping its own model of the hand: turn, last play, passes, places, game scores and gold. Every
 * received frame is checked field by field against that model. Receive and ReceiveAll read frames,
 * check the session token and keep each seat's latest deal or play report. Check advances the
 * model by one action and compares the report that follows. Drop, ServerRestarted and Reconnect
 * keep per-seat lists of frames that must arrive in order after a reconnect. Calls run
 * SeatEveryone, then ReadyAndDeal, then actions or PlayHandToEnd, whose CheckHandResults settles a
 * game every third hand.
 */
#include "table_model.h"

#include <algorithm>
#include <utility>

#include "keys/session_key.h"
#include "protocol/gbk.h"
#include "protocol/messages.h"

namespace vorlan::server::testing {
namespace {

// One bit per seat, so seat 2 gives 4; seats must stay below 8 to fit the byte.
uint8_t Bit(int seat) { return static_cast<uint8_t>(1 << seat); }
// Compares identities only, so marks or a stands-for value added by the server do not stop a
// reported card from matching the one held.
bool Same(CardWord a, CardWord b) { return Identity(a) == Identity(b); }
// Index of the lowest set bit among the low four suit bits, used only as a tie-break between equal
// ranks.
int SuitIndex(CardWord c) { return BitIndex(SuitMaskOf(c) & 0x0F); }
// Strict order by rank, then by suit index; it picks the lowest card, checks the deal's order and
// finds a play's key rank.
bool Lower(CardWord a, CardWord b) {
  return RankOf(a) != RankOf(b) ? RankOf(a) < RankOf(b) : SuitIndex(a) < SuitIndex(b);
}

// A multiset of identities compares card groups regardless of order and marks, while still
// counting repeats.
std::multiset<CardWord> Ids(const Cards& cards) {
  std::multiset<CardWord> s;
  for (CardWord c : cards) s.insert(Identity(c));
  return s;
}

}  // namespace

// Each seat connects its own client at construction, before any login, and gets account prefix
// plus seat number, so prefix "p" gives "p0" to "p5".
ScriptedTable::ScriptedTable(const ServerOptions& options, uint16_t port, const std::string& prefix,
                             std::string secret)
    : o_(options), port_(port), secret_(std::move(secret)) {
  for (int s = 0; s < kSeats; ++s) {
    players_[s].client = std::make_unique<TestClient>(port);
    players_[s].account = prefix + std::to_string(s);
  }
}

// On time-out this records a failure and returns an empty frame, so the test goes on and later
// checks fail instead of crashing. The token check needs the token stored by SeatEveryone or
// Reconnect first.
Frame ScriptedTable::Receive(int seat, MsgType type) {
  auto f = players_[seat].client->Next();
  if (!f) {
    ADD_FAILURE() << "seat " << seat << " got no frame, expected type " << int(type);
    return Frame{};
  }
  EXPECT_EQ(TypeOf(*f), type) << "seat " << seat;
  EXPECT_EQ(ReadBE16(*f, kTokenOffset), players_[seat].token)
      << "session token, seat " << seat << " type " << int(TypeOf(*f));
  // Every frame read here passes through NoteHandFrame, so lastHandFrames_ always reflects what a
  // restarted server would send again.
  NoteHandFrame(seat, *f);
  return *f;
}

// A deal replaces the list. A play report right after a lone deal is appended, and any other
// report replaces the list. So a deal and its opening report give [deal, report], and the next
// report gives [report]. Other frame types leave the list as it is.
void ScriptedTable::NoteHandFrame(int seat, const Frame& f) {
  std::vector<Frame>& last = lastHandFrames_[seat];
  if (IsType(f, MsgType::Deal)) {
    last = {f};
  } else if (IsType(f, MsgType::PlayReport)) {
    // The opening report stays with its deal: a restart sends both again.
    if (last.size() == 1 && IsType(last[0], MsgType::Deal)) {
      last.push_back(f);
    } else {
      last = {f};
    }
  }
}

// The first present seat is the reference; at least one seat must be present, or the search runs
// past the array.
Frame ScriptedTable::ReceiveAll(MsgType type) {
  int firstSeat = 0;
  while (absent_[firstSeat]) ++firstSeat;
  Frame first = Receive(firstSeat, type);
  // With a cut pending, only the first seat's copy is read before the callback stops the server.
  if (cut_ && type == MsgType::PlayReport) {
    // The others may or may not have read it before the cut: it was sent
    // to them, and a restarted server sends it again.
    for (int s = 0; s < kSeats; ++s) {
      if (s != firstSeat) NoteHandFrame(s, first);
    }
    // Clearing cut_ before calling it makes the cut run once, and later reports are read at every
    // seat again.
    std::exchange(cut_, nullptr)();
    return first;
  }
  for (int s = 0; s < kSeats; ++s) {
    if (s == firstSeat) continue;
    // An absent seat reads nothing: the frame is queued for Reconnect to expect, and is noted as a
    // restarted server's possible repeat.
    if (absent_[s]) {
      missed_[s].push_back(first);
      NoteHandFrame(s, first);
      continue;
    }
    Frame f = Receive(s, type);
    // The two token bytes differ per seat by design. Every other byte must match the reference,
    // and only the first difference is reported.
    for (std::size_t i = 0; i < kFrameSize; ++i) {
      if (i == kTokenOffset || i == kTokenOffset + 1) continue;
      if (f[i] != first[i]) {
        ADD_FAILURE() << "seat " << s << " differs from seat 0 at byte " << i << " of type " << int(type);
        break;
      }
    }
  }
  return first;
}

// The expected account comes from NewAccount with the start gold. Gold is checked against the
// model instead, because it changes after each game.
void ScriptedTable::CheckUserInfo(const Frame& f, int receiver, int seat, bool ready, uint32_t logins) {
  SCOPED_TRACE("user info of seat " + std::to_string(seat) + " for seat " + std::to_string(receiver));
  const Account expected = NewAccount(players_[seat].account, o_.startGold);
  const UserInfoMsg m = DecodeUserInfo(f);
  EXPECT_EQ(m.receiverBit, Bit(receiver));
  EXPECT_EQ(m.nickname, expected.nickname);
  EXPECT_EQ(m.face, expected.face);
  EXPECT_EQ(m.sex, expected.male ? 1 : 0);
  // The face must be the sex letter followed by a number from 1 to 10; stoi throws if the tail is
  // not numeric.
  EXPECT_EQ(m.face[0], m.sex ? 'm' : 'w');
  const int faceNumber = std::stoi(m.face.substr(1));
  EXPECT_TRUE(faceNumber >= 1 && faceNumber <= 10);
  EXPECT_EQ(m.location, expected.location);
  EXPECT_FALSE(expected.location.empty());
  EXPECT_EQ(m.credit, 100u);
  EXPECT_EQ(AmountAsDouble(m.gold), static_cast<double>(players_[seat].gold));
  // The level name is checked against the frame's own points, so only consistency is tested, not
  // the points themselves.
  EXPECT_EQ(m.levelName, LevelName(LevelForPoints(static_cast<int64_t>(m.points))));
  EXPECT_EQ(m.logins, logins);
  EXPECT_EQ(m.account, players_[seat].account);
  EXPECT_FALSE(m.title.empty());
  EXPECT_EQ(m.ready, ready);
  // Checked on the raw byte, because the decoded bool would accept any nonzero value.
  EXPECT_EQ(f[info::kReady], ready ? 1 : 0) << "ready is 1, not any nonzero byte";
  EXPECT_EQ(m.setting, "01");
  EXPECT_EQ(m.seatWord, Bit(seat));
  EXPECT_EQ(m.wealth, o_.wealth);
  EXPECT_FALSE(m.propsOff);  // props are on: the server answers the store
}

// For each seat s in turn: login reply, table status, user info of seats 0 through s sent to s, a
// room notice, then one user info for s at each earlier seat. Seat 2 thus reads three user infos,
// and seats 0 and 1 read one each.
void ScriptedTable::SeatEveryone(uint32_t logins) {
  for (int s = 0; s < kSeats; ++s) {
    SCOPED_TRACE("seating " + std::to_string(s));
    ScriptedPlayer& p = players_[s];
    // The key is kept because reconnect frames are built from it later.
    p.key = MintSessionKey(secret_, p.account);
    p.client->Send(TestClient::LoginFrame(p.account, p.key));
    // Next is used instead of Receive because the token to check is only known from this reply.
    auto reply = p.client->Next();
    ASSERT_TRUE(reply);
    EXPECT_TRUE(IsType(*reply, MsgType::Login));
    const LoginReplyMsg m = DecodeLoginReply(*reply);
    EXPECT_EQ(m.allowedTimeouts, o_.timeouts);
    EXPECT_EQ(m.turnSeconds, o_.turnSeconds);
    EXPECT_EQ(m.result, kLoginAccepted);
    EXPECT_EQ(m.adUrl, o_.adUrl);
    // Stored before any Receive on this seat, since Receive checks every later frame against it.
    p.token = ReadBE16(*reply, kTokenOffset);
    EXPECT_NE(p.token, 0);
    // Only a zero balance is initialised, so seating again keeps the model's gold; the start is
    // never below minGold.
    if (p.gold == 0) p.gold = std::max(o_.startGold, o_.minGold);

    Frame status = Receive(s, MsgType::TableNotice);
    EXPECT_EQ(NoticeKindOf(status), notice::kStatus);
    EXPECT_EQ(DecodeTableStatus(status).wealth, o_.wealth);
    EXPECT_EQ(DecodeTableStatus(status).leaveIsFree, 1);
    for (int t = 0; t <= s; ++t) CheckUserInfo(Receive(s, MsgType::UserInfo), s, t, false, logins);
    const ChatMsg notice = DecodeChat(Receive(s, MsgType::Chat));
    EXPECT_EQ(notice.seatBit, 0) << "a server notice has no seat";
    EXPECT_NE(notice.text.find(o_.room), std::string::npos);
    for (int t = 0; t < s; ++t) CheckUserInfo(Receive(t, MsgType::UserInfo), t, s, false, logins);
  }
}

// Each seat's ready report is read at all seats before the next seat sends ready.
void ScriptedTable::ReadyAndDeal() {
  for (int s = 0; s < kSeats; ++s) {
    players_[s].client->Send(ReadyFrame(s));
    const ReadyReportMsg ready = DecodeReadyReport(ReceiveAll(MsgType::ReadyReport));
    EXPECT_TRUE(ready.ready);
    EXPECT_EQ(ready.account, players_[s].account);
  }
  // The deck set holds rank and suit-mask pairs; a repeat fails the insert, and six hands must
  // cover 54 distinct cards.
  std::set<std::pair<int, int>> deck;
  for (int s = 0; s < kSeats; ++s) {
    Frame deal = Receive(s, MsgType::Deal);
    const DealMsg dealt = DecodeDeal(deal);
    const uint32_t number = dealt.handNumber;
    // Only seat 0 sets the new hand number, which must differ from the previous hand's; every
    // other seat must match it.
    if (s == 0) {
      EXPECT_NE(number, handNumber_) << "every hand has a new number";
      handNumber_ = number;
    }
    EXPECT_EQ(number, handNumber_);
    Cards& hand = players_[s].hand;
    hand.clear();
    for (int i = 0; i < kHandSize; ++i) {
      CardWord c = dealt.cards[i];
      EXPECT_EQ(IsWild(c), RankOf(c) >= kFirstWildRank);
      EXPECT_LT(MarksOf(c), 0x80);
      EXPECT_EQ(StandsForOf(c), 0);
      EXPECT_TRUE(deck.insert({RankOf(c), SuitMaskOf(c)}).second) << "card dealt twice";
      // No card may rank above the one before it, which means the deal runs high to low.
      if (i > 0) EXPECT_FALSE(Lower(hand.back(), c)) << "the deal is sorted high to low";
      hand.push_back(c);
    }
    // Nothing but the cards and the number: the frame is exactly its fields.
    WriteBE16(deal, kTokenOffset, 0);
    // After the token is zeroed, re-encoding the decoded fields must give the same bytes, so
    // nothing extra is hidden in the frame.
    EXPECT_EQ(deal, EncodeDeal(dealt));
  }
  EXPECT_EQ(deck.size(), 54u);

  // The model starts the hand.
  places_.fill(0);
  // The model is reset before the opening report is read, because ChooseFor and Check rely on
  // these values.
  finished_ = 0;
  over_ = false;
  lastSize_ = 0;
  passes_ = 0;
  // CheckHandResults leaves the previous hand's first place here while a game goes on. A negative
  // value means the holder of the lowest card by Lower leads.
  int leader = nextLeader_;
  if (leader < 0) {
    // The scan starts from seat 0's first card; distinct cards rule out ties.
    CardWord low = players_[0].hand.front();
    leader = 0;
    for (int s = 0; s < kSeats; ++s) {
      for (CardWord c : players_[s].hand) {
        if (Lower(c, low)) {
          low = c;
          leader = s;
        }
      }
    }
  }
  // The opening report names the leader as both actor and next, with no cards and a new trick.
  const PlayReportMsg open = DecodePlayReport(ReceiveAll(MsgType::PlayReport));
  EXPECT_EQ(open.actorBit, Bit(leader));
  EXPECT_EQ(open.nextBit, Bit(leader));
  EXPECT_EQ(open.situation, Situation::kNewTrick);
  EXPECT_EQ(open.count, 0);
  EXPECT_EQ(open.countdown, o_.turnSeconds);
  turn_ = leader;
}

// Searches the seats after `after` in wrapping order and checks `after` itself last. It returns
// the first seat with no place yet, or -1 when every seat has finished.
int ScriptedTable::NextActive(int after) const {
  for (int i = 1; i <= kSeats; ++i) {
    if (places_[(after + i) % kSeats] == 0) return (after + i) % kSeats;
  }
  return -1;
}

// Naturals are grouped by rank in ascending map order and wilds kept apart. When leading, it plays
// the lowest rank's whole group, or all wilds if it holds only wilds. When following, it takes the
// lowest rank above lastKey_ whose naturals plus wilds reach lastSize_, up to lastSize_ naturals,
// then tops up with wilds. Example: to beat three 5s with two 7s and a wild, it plays 7, 7, wild.
// No such rank gives an empty result, a pass.
Cards ScriptedTable::ChooseFor(int seat) const {
  std::map<int, Cards> naturals;
  Cards wilds;
  for (CardWord c : players_[seat].hand) (IsWild(c) ? wilds : naturals[RankOf(c)]).push_back(c);
  if (lastSize_ == 0) return naturals.empty() ? wilds : naturals.begin()->second;
  for (auto& [rank, cards] : naturals) {
    if (rank > lastKey_ && static_cast<int>(cards.size() + wilds.size()) >= lastSize_) {
      Cards play(cards.begin(), cards.begin() + std::min<int>(lastSize_, static_cast<int>(cards.size())));
      for (std::size_t i = 0; static_cast<int>(play.size()) < lastSize_; ++i) play.push_back(wilds[i]);
      return play;
    }
  }
  return {};
}

// Act sends the frame; ExpectReportOf and ExpectTimeOut share the same check without sending.
void ScriptedTable::Act(const Cards& cards) { Check(cards, true); }

// Models the server acting for a timed-out player: a pass when following, the lowest card by Lower
// when leading.
void ScriptedTable::ExpectTimeOut() {
  if (lastSize_ != 0) {
    Check({}, false);
    return;
  }
  const Cards& hand = players_[turn_].hand;
  Check({*std::min_element(hand.begin(), hand.end(), Lower)}, false);
}

// Clearing missed_ means only frames from now on are expected when the seat returns.
void ScriptedTable::Drop(int seat) {
  players_[seat].client->Close();
  absent_[seat] = true;
  missed_[seat].clear();
}

// Each seat is dropped, and its expected frames become the last deal and report it saw. Anything
// missed before the restart is discarded, since the new run does not resend it.
void ScriptedTable::ServerRestarted(uint16_t port) {
  for (int s = 0; s < kSeats; ++s) {
    Drop(s);
    // The new run cannot know whether its last stored report went out
    // before the stop: it sends it again, and the client drops a repeat.
    missed_[s] = lastHandFrames_[s];
  }
  // Later reconnects open their clients on this port.
  port_ = port;
}

// The login frame is turned into a reconnect that carries the session token and the model's hand
// number.
Frame ScriptedTable::ReconnectFrame(int seat) const {
  Frame f = TestClient::LoginFrame(players_[seat].account, players_[seat].key);
  MakeReconnectFrame(f, players_[seat].token, handNumber_);
  return f;
}

// The new client uses port_, which may be a restarted server's. The missed frames must then arrive
// in order, compared only on the bytes before the token. A 150 ms quiet check confirms nothing
// already reported is sent again.
void ScriptedTable::Reconnect(int seat) {
  ScriptedPlayer& p = players_[seat];
  p.client = std::make_unique<TestClient>(port_);
  p.client->Send(ReconnectFrame(seat));
  // Cleared before the reply is read, so the next ReceiveAll reads this seat again.
  absent_[seat] = false;
  Frame reply = Receive(seat, MsgType::ReconnectReply);
  EXPECT_TRUE(DecodeReconnectReply(reply).accepted);
  for (const Frame& m : missed_[seat]) {
    Frame f = Receive(seat, TypeOf(m));
    for (std::size_t i = 0; i < kTokenOffset; ++i) {
      if (f[i] != m[i]) {
        ADD_FAILURE() << "missed frame differs at byte " << i;
        break;
      }
    }
  }
  // The queue is emptied so a later drop starts fresh.
  missed_[seat].clear();
  EXPECT_TRUE(p.client->Quiet(Ms(150))) << "nothing already reported comes again";
}

// Works for the seat whose turn it is. The model is updated first, then the report everyone
// receives is compared with it. Played cards are removed by identity; a card missing from the hand
// stops Check through the ASSERT.
void ScriptedTable::Check(const Cards& cards, bool send) {
  const int seat = turn_;
  ScriptedPlayer& p = players_[seat];
  if (send) p.client->Send(cards.empty() ? PassFrame(seat) : PlayFrame(seat, cards));

  // The model's view of what follows.
  int next = -1;
  // Expected situation codes: 0 for a play or pass that does not end a trick. 1 when all others
  // passed and the last player is still in. 9 when all passed after the last player had finished.
  // 10 when the hand is over.
  int situation = 0;
  if (!cards.empty()) {
    for (CardWord c : cards) {
      auto it = std::find_if(p.hand.begin(), p.hand.end(), [&](CardWord h) { return Same(h, c); });
      ASSERT_NE(it, p.hand.end());
      p.hand.erase(it);
    }
    lastSize_ = static_cast<int>(cards.size());
    // The key is the rank of the play's lowest card; the wild cards in the report must stand for
    // this rank.
    lastKey_ = RankOf(*std::min_element(cards.begin(), cards.end(), Lower));
    lastSeat_ = seat;
    passes_ = 0;
    if (p.hand.empty()) {
      places_[seat] = ++finished_;
      // With one seat left, that seat takes the last place at once. NextActive finds it because
      // the current seat now has a place.
      if (finished_ == kSeats - 1) places_[NextActive(seat)] = ++finished_;
    }
    if (finished_ == kSeats) {
      over_ = true;
      situation = 10;
    } else {
      next = NextActive(seat);
    }
  } else {
    // Passes count since the last play. An active last player needs the other active seats to
    // pass: 5 of 6. A finished one needs every active seat to pass.
    ++passes_;
    const bool lastActive = places_[lastSeat_] == 0;
    if (passes_ == (lastActive ? ActiveCount() - 1 : ActiveCount())) {
      situation = lastActive ? 1 : 9;
      // An active last player leads again; otherwise the lead goes to the next active seat after
      // them.
      next = lastActive ? lastSeat_ : NextActive(lastSeat_);
      // A zero size tells ChooseFor and ExpectTimeOut that the next seat leads.
      lastSize_ = 0;
      passes_ = 0;
    } else {
      next = NextActive(seat);
    }
  }

  Frame wire = ReceiveAll(MsgType::PlayReport);
  const PlayReportMsg r = DecodePlayReport(wire);
  SCOPED_TRACE("report of seat " + std::to_string(seat));
  EXPECT_EQ(r.actorBit, Bit(seat));
  // No next seat, at the hand's end, must show as an empty bit.
  EXPECT_EQ(r.nextBit, next >= 0 ? Bit(next) : 0);
  EXPECT_EQ(static_cast<int>(r.situation), situation);
  EXPECT_EQ(r.count, cards.size());
  EXPECT_EQ(r.groupSize, cards.size());
  EXPECT_EQ(r.countdown, o_.turnSeconds);
  Cards reported;
  bool wildSeen = false;
  // Only the first count slots hold cards; for a pass this loop checks nothing.
  for (std::size_t j = 0; j < cards.size(); ++j) {
    CardWord c = r.cards[j];
    reported.push_back(c);
    // Natural cards come first and stand for nothing; wild cards stand for
    // the play's lowest rank.
    if (IsWild(c)) {
      wildSeen = true;
      EXPECT_EQ(StandsForOf(c), lastKey_);
    } else {
      EXPECT_FALSE(wildSeen) << "a natural card after a wild card";
      EXPECT_EQ(StandsForOf(c), 0);
    }
  }
  // The reported cards must be the played ones in any order.
  EXPECT_EQ(Ids(reported), Ids(cards));
  // Nothing after the play: empty card slots, and the frame is exactly its fields.
  for (std::size_t j = cards.size(); j < kHandSize; ++j) EXPECT_EQ(r.cards[j], 0) << "card slot " << j;
  // Zeroing the token before re-encoding makes the comparison cover every other byte of the
  // report.
  WriteBE16(wire, kTokenOffset, 0);
  EXPECT_EQ(wire, EncodePlayReport(r));
  // This becomes -1 once the hand is over.
  turn_ = next;
}

// The guard stops the loop after 500 actions or a fatal failure, so a broken model cannot loop
// forever. For an absent seat, the bot's play is computed from the model's state and only its
// report is checked.
void ScriptedTable::PlayHandToEnd() {
  int guard = 0;
  while (!over_ && ++guard < 500 && !::testing::Test::HasFatalFailure()) {
    if (absent_[turn_]) {
      // A seat whose player is gone for good is played by the server's bot.
      Check(ChooseBotPlay(players_[turn_].hand, PlayToBeat{static_cast<uint8_t>(lastSize_),
                                                           static_cast<uint8_t>(lastKey_), lastSeat_, {}}),
            false);
    } else {
      Act(ChooseFor(turn_));
    }
  }
  // A hand that did not end within the guard fails here, before results are read.
  ASSERT_TRUE(over_);
  CheckHandResults();
}

// Every third hand ends a game, and its prize frame comes before the six results. Each hand scores
// PlaceScore(place) times stake. At a game's end, the subtotal times wealth is clamped to the
// player's gold either way, and is flagged capped only when a gain exceeds the gold. Example:
// subtotal 3, wealth 10, gold 20 gives 30, clamped to 20 and capped. A subtotal of -3 gives -20,
// not capped.
void ScriptedTable::CheckHandResults() {
  ++handsPlayed_;
  const bool gameEnds = handsPlayed_ % 3 == 0;
  // A game's prizes come before its last results; the clients add them to
  // the gold they show when they settle the hand.
  std::array<int64_t, kSeats> prizeGold{};
  if (gameEnds) {
    const PrizesMsg prizes = DecodePrizes(ReceiveAll(MsgType::PropScore));
    for (int s = 0; s < kSeats; ++s) {
      prizeGold[s] = prizes.gold[s];
      // gameScore_ does not include this hand yet, so the hand's score is added here.
      EXPECT_EQ(prizeGold[s] > 0, gameScore_[s] + int64_t{PlaceScore(places_[s])} * o_.stake > 0)
          << "gold prizes go to the game's winners, seat " << s;
    }
  }
  for (int s = 0; s < kSeats; ++s) {
    SCOPED_TRACE("result of seat " + std::to_string(s));
    const int64_t handScore = int64_t{PlaceScore(places_[s])} * o_.stake;
    gameScore_[s] += handScore;
    // One result per seat, in seat order, each read at every seat.
    Frame wire = ReceiveAll(MsgType::HandResult);
    const HandResultMsg r = DecodeHandResult(wire);
    // The frame is exactly its fields: after the held cards, end marks.
    WriteBE16(wire, kTokenOffset, 0);
    EXPECT_EQ(wire, EncodeHandResult(r));
    EXPECT_EQ(r.seatBit, Bit(s));
    EXPECT_EQ(r.stake, o_.stake);
    EXPECT_EQ(r.currency, 1);
    const Cards& left = players_[s].hand;
    EXPECT_EQ(r.heldCount, left.size());
    EXPECT_EQ(Ids(r.held), Ids(left));
    EXPECT_EQ(r.place, places_[s]);
    // Only a positive score counts as won; zero is reported as a loss with sign 0.
    EXPECT_EQ(r.handSign, handScore > 0 ? 1 : 0);
    EXPECT_EQ(AmountAsDouble(r.handScore), static_cast<double>(std::abs(handScore)));
    EXPECT_EQ(r.handOutcome, handScore > 0 ? HandOutcome::kWon : HandOutcome::kLost);
    EXPECT_GE(r.level, 1);
    EXPECT_LE(r.level, 40);
    if (!gameEnds) {
      EXPECT_EQ(r.gameOutcome, GameOutcome::kGoesOn);
      EXPECT_EQ(r.gameSign, 0);
      EXPECT_EQ(r.gameScore, 0u);
      continue;
    }
    int64_t& gold = players_[s].gold;
    const int64_t subtotal = gameScore_[s];
    int64_t g = subtotal * o_.wealth;
    const bool capped = g > gold;
    g = std::clamp(g, -gold, gold);
    EXPECT_EQ(r.gameOutcome, subtotal > 0 ? GameOutcome::kWon : GameOutcome::kLost);
    EXPECT_EQ(r.gameSign, subtotal > 0 ? 1 : 0);
    EXPECT_EQ(AmountAsDouble(r.gameScore), static_cast<double>(std::abs(g)));
    EXPECT_EQ(AmountAsDouble(r.subtotal), static_cast<double>(std::abs(subtotal)));
    EXPECT_EQ(r.capped, capped);
    EXPECT_EQ(r.winnerText.empty(), subtotal < 0);
    gold += g;
  }
  // The next leader is set only while the game goes on; a new game starts with the lowest card
  // leading.
  nextLeader_ = -1;
  for (int s = 0; s < kSeats; ++s) {
    if (places_[s] == 1 && !gameEnds) nextLeader_ = s;
  }
  if (!gameEnds) return;
  // Prizes are added after the clamped game gold, so they play no part in the cap.
  for (int s = 0; s < kSeats; ++s) players_[s].gold += prizeGold[s];
  // The table fee: own gold change to the payer, the others hear of it.
  for (int s = 0; s < kSeats; ++s) {
    // The fee never exceeds the payer's gold. For each payer, every seat reads one frame in seat
    // order: its own change for the payer, the other-player change for the rest.
    const int64_t fee = std::min(o_.fee, players_[s].gold);
    players_[s].gold -= fee;
    for (int t = 0; t < kSeats; ++t) {
      const GoldChangeMsg change = DecodeGoldChange(Receive(t, t == s ? MsgType::OwnGoldChange : MsgType::OtherGoldChange));
      EXPECT_TRUE(change.negative) << "a fee is a loss";
      EXPECT_EQ(AmountAsDouble(change.amount), static_cast<double>(fee));
      if (t != s) EXPECT_EQ(change.account, players_[s].account);
    }
    // Recorded after the fee, so tests can compare balances across games.
    goldAfterGame_[s] = players_[s].gold;
  }
  // Scores reset only at a game's end, since they accumulate over its three hands.
  gameScore_.fill(0);
}

}  // namespace vorlan::server::testing
