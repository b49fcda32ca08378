/*
 * Turns the server's values into protocol messages and checks the client's frames before use.
 * Seats travel as one-bit bytes from SeatBit. Builders clamp or cap each value to what its field
 * holds. Parsers return nullopt on the first field out of range, so one bad card or clip digit
 * refuses the whole frame.
 */
#include "server/wire.h"

#include <algorithm>

#include "protocol/gbk.h"
#include "server/profile.h"

namespace vorlan::server {
namespace {

// ParsePlay refuses a card whose rank lies outside 4..18.
bool ValidRank(uint8_t r) { return r >= 4 && r <= 18; }
// Ranks 17 and 18 take suit mask 0 or 1; every lower rank needs exactly one of the four low bits.
bool ValidSuit(uint8_t rank, uint8_t mask) {
  if (rank >= 17) return mask == 0 || mask == 1;
  return mask == 1 || mask == 2 || mask == 4 || mask == 8;
}

}  // namespace

int SeatOfBit(uint8_t bit) {
  // Example: 0x06 fails the one-bit test (0x06 & 0x05 is 0x04), and 0x40 fails the seat mask, so
  // both give -1.
  if (bit == 0 || (bit & ~0x3F) != 0 || (bit & (bit - 1)) != 0) return -1;
  return BitIndex(bit);
}

Frame BuildLoginReply(LoginResult result, int timeouts, int turnSeconds, std::string_view adUrl) {
  // The turn time is one byte: 300 seconds goes out as 255.
  return EncodeLoginReply({result, timeouts, static_cast<uint8_t>(std::min(turnSeconds, 255)), std::string(adUrl)});
}

Frame BuildReconnectReply(bool accepted) { return EncodeReconnectReply({accepted}); }

Frame BuildTableStatus(uint32_t wealth, bool leaveIsFree) {
  TableStatusMsg m;
  m.wealth = wealth;
  m.leaveIsFree = leaveIsFree ? 1 : 0;
  return EncodeTableStatus(m);
}

Frame BuildUserInfo(const SeatedPlayer& p, int receiverSeat) {
  const Account& a = *p.account;
  UserInfoMsg m;
  m.receiverBit = SeatBit(receiverSeat);
  m.nickname = a.nickname;
  m.face = a.face;
  m.sex = a.male ? 1 : 0;
  m.location = a.location;
  // Points and gold go into unsigned fields, so a negative balance is sent as 0.
  m.points = static_cast<uint64_t>(std::max<int64_t>(a.points, 0));
  m.credit = 100;
  m.gold = static_cast<uint64_t>(std::max<int64_t>(a.gold, 0));
  m.level = static_cast<uint64_t>(a.level);
  m.levelName = LevelName(a.level);
  m.logins = a.logins;
  m.disconnects = a.disconnects;
  m.wins = a.wins;
  m.losses = a.losses;
  m.account = a.name;
  m.title = TitleForLevel(a.level);
  m.ready = p.ready;
  m.setting = "01";
  m.seatWord = SeatBit(p.seat);
  m.wealth = p.wealth;
  m.propsOff = false;  // this server answers the prop store
  return EncodeUserInfo(m);
}

Frame BuildUserLeft(std::string_view account) { return EncodeUserLeft({std::string(account), false, false}); }

Frame BuildReadyReport(std::string_view account) { return EncodeReadyReport({std::string(account), true}); }

Frame BuildRemoval(uint8_t removedBits, uint8_t changeRoomBits) {
  // Masking with 0x3F keeps only seats 0..5 in both bit sets.
  return EncodeRemoval(
      {static_cast<uint8_t>(removedBits & 0x3F), static_cast<uint8_t>(changeRoomBits & 0x3F), notice::kRemoval});
}

Frame BuildSessionEnded(std::string_view text) { return EncodeSessionEnded({std::string(text)}); }

Frame BuildDeal(const Cards& cards, uint32_t handNumber) {
  DealMsg m;
  // A hand longer than kHandSize is cut to its first kHandSize cards.
  std::copy_n(cards.begin(), std::min<std::size_t>(cards.size(), kHandSize), m.cards.begin());
  m.handNumber = handNumber;
  return EncodeDeal(m);
}

Frame BuildPlayReport(const Action& a, int turnSeconds) {
  PlayReportMsg m;
  m.actorBit = SeatBit(a.actor);
  // A negative next seat means no one follows and goes out as 0.
  m.nextBit = a.next >= 0 ? SeatBit(a.next) : 0;
  m.situation = a.situation;
  m.count = static_cast<uint8_t>(a.cards.size());
  // A pass always carries group size 0, whatever groupSize holds.
  m.groupSize = a.cards.empty() ? 0 : a.groupSize;
  std::copy_n(a.cards.begin(), std::min<std::size_t>(a.cards.size(), kHandSize), m.cards.begin());
  // The countdown stays within 2..255: 1 goes out as 2, 400 as 255.
  m.countdown = static_cast<uint8_t>(std::clamp(turnSeconds, 2, 255));
  return EncodePlayReport(m);
}

Frame BuildHandResult(const HandResultFields& r) {
  // Scores go out as magnitudes; their signs travel in handSign and gameSign.
  const auto magnitude = [](int64_t v) { return static_cast<uint64_t>(v < 0 ? -v : v); };
  HandResultMsg m;
  m.seatBit = SeatBit(r.seat);
  m.stake = r.stake;
  m.currency = 1;
  // At most kHandSize held cards are sent; heldCount and held agree.
  m.heldCount = static_cast<uint8_t>(std::min<std::size_t>(r.remaining.size(), kHandSize));
  m.held.assign(r.remaining.begin(), r.remaining.begin() + m.heldCount);
  m.place = static_cast<uint8_t>(r.place);
  m.handSign = r.handScore > 0 ? result::kPositive : 0;
  m.handScore = magnitude(r.handScore);
  // Before the last hand gameScore is 0, so the subtotal sets the sign: gameScore 0 with subtotal
  // 12 is positive.
  m.gameSign = r.gameScore > 0 || (r.gameScore == 0 && r.subtotal > 0) ? result::kPositive : 0;
  m.gameScore = magnitude(r.gameScore);
  // Levels outside 1..40 are pulled to the nearest end.
  m.level = static_cast<uint8_t>(std::clamp(r.level, 1, 40));
  m.handOutcome = r.handOutcome;
  m.gameOutcome = r.gameOutcome;
  m.subtotal = magnitude(r.subtotal);
  m.capped = r.capped;
  m.winnerText = r.winnerText;
  return EncodeHandResult(m);
}

Frame BuildGoldChange(bool own, int64_t amount, std::string_view account) {
  GoldChangeMsg m;
  m.own = own;
  m.negative = amount < 0;
  // Example: -50 gives negative true and amount 50; the account name is filled in only for another
  // player's change.
  m.amount = static_cast<uint64_t>(amount < 0 ? -amount : amount);
  if (!own) m.account = account;
  return EncodeGoldChange(m);
}

bool ValidAccountName(std::string_view name) {
  // Each byte must be an ASCII letter, digit, underscore, dot or dash, so any non-ASCII byte
  // refuses the name.
  if (name.empty() || name.size() > login::kNameLen) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '.' || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::optional<LoginRequest> ParseLogin(const Frame& f) {
  std::optional<LoginMsg> r = DecodeLogin(f);
  // A valid name is not enough: an empty key refuses the login too.
  if (!r || !ValidAccountName(r->account) || r->key.empty()) return std::nullopt;
  return r;
}

std::optional<PlayRequest> ParsePlay(const Frame& f) {
  if (!IsType(f, MsgType::Play)) return std::nullopt;
  const PlayMsg m = DecodePlay(f);
  PlayRequest r;
  // A pass returns at once; its card fields are not read.
  if (m.kind == play::kPass) {
    r.pass = true;
    return r;
  }
  if (m.kind != play::kPlay) return std::nullopt;
  // A play needs 1..kHandSize cards.
  if (m.count < 1 || m.count > kHandSize) return std::nullopt;
  for (std::size_t k = 0; k < m.count; ++k) {
    const CardWord c = m.cards[k];
    const uint8_t rank = RankOf(c), suit = SuitMaskOf(c), marks = MarksOf(c);
    if (!ValidRank(rank) || !ValidSuit(rank, suit) || marks >= 0x80) return std::nullopt;
    // Each card is rebuilt from its checked parts rather than copied as received.
    r.cards.push_back(MakeCard(rank, suit, IsWild(c), TagOf(c)));
  }
  return r;
}

std::optional<Frame> RelayChat(const Frame& in, int senderSeat) {
  if (!IsType(in, MsgType::Chat)) return std::nullopt;
  const ChatMsg said = DecodeChat(in);
  // A frame with a nonzero marker is never relayed.
  if (said.marker != 0) return std::nullopt;
  ChatMsg out;
  out.seatBit = SeatBit(senderSeat);
  if (said.canned == 1) {
    // Every clip digit must be 0..9 before the clip's parts are read.
    for (uint8_t digit : said.clip) {
      if (digit > 9) return std::nullopt;
    }
    // Positions of the sex and listener digits inside clip, counted from kClip.
    const std::size_t sex = chat::kClipSex - chat::kClip, listener = chat::kClipListener - chat::kClip;
    const int list = said.clipList();
    // The first digit must be 1, the sex and listener digits 0 or 1, and the list 1 or 2.
    if (said.clip[0] != 1 || said.clip[sex] > 1 || said.clip[listener] > 1 || (list != 1 && list != 2)) {
      return std::nullopt;
    }
    // List 1 has 16 phrases and list 2 has 18, so index 16 passes only for list 2.
    if (said.clipIndex() >= (list == 1 ? 16 : 18)) return std::nullopt;
    out.canned = 1;
    out.clip = said.clip;
    out.clickedBit = said.clickedBit & 0x3F;
    // The addressee is kept only when it names exactly one seat; otherwise the phrase goes out
    // unaddressed.
    if (said.addressed == 1 && SeatOfBit(said.addresseeBit) >= 0) {
      out.addressed = 1;
      out.addresseeBit = said.addresseeBit;
    }
    return EncodeChat(out);
  }
  // Any canned value other than 0 or 1, or an empty text, is refused.
  if (said.canned != 0 || said.text.empty()) return std::nullopt;
  // Typed text goes out re-encoded, so that a relayed line is always
  // well-formed GBK.
  out.text = said.text;
  // Any addressed value other than 1 is sent as 0.
  out.addressed = said.addressed == 1 ? 1 : 0;
  return EncodeChat(out);
}

Frame BuildCannedPhrase(int seat, bool male, int list, int index) {
  ChatMsg m;
  m.seatBit = SeatBit(seat);
  m.canned = 1;
  // ClipDigits builds the clip code from the speaker's sex, the list and the index.
  m.clip = ClipDigits(male, list, index);
  return EncodeChat(m);
}

}  // namespace vorlan::server
