#include "server/wire.h"

#include <algorithm>

#include "protocol/gbk.h"
#include "protocol/messages.h"
#include "server/profile.h"

namespace vorlan::server {
namespace {

void WriteCard(Frame& f, std::size_t at, CardWord c) { WriteLE32(f, at, static_cast<uint32_t>(c)); }

bool ValidRank(uint8_t r) { return r >= 4 && r <= 18; }
bool ValidSuit(uint8_t rank, uint8_t mask) {
  if (rank >= 17) return mask == 0 || mask == 1;
  return mask == 1 || mask == 2 || mask == 4 || mask == 8;
}

}  // namespace

int SeatOfBit(uint8_t bit) {
  if (bit == 0 || (bit & ~0x3F) != 0 || (bit & (bit - 1)) != 0) return -1;
  return BitIndex(bit);
}

Frame BuildLoginReply(uint8_t result, int timeouts, int turnSeconds, std::string_view adUrl) {
  Frame f = MakeFrame(MsgType::Login);
  f[login::kTimeouts] = static_cast<uint8_t>(std::min(timeouts + 1, 255));
  f[login::kTurnSeconds] = static_cast<uint8_t>(std::min(turnSeconds, 255));
  f[login::kResult] = result;
  if (adUrl.size() < login::kAdUrlLen) WriteByteText(f, login::kAdUrl, adUrl);
  return f;
}

Frame BuildReconnectReply(bool accepted) {
  Frame f = MakeFrame(MsgType::ReconnectReply);
  f[kSubCodeByte] = accepted ? 1 : 0;
  return f;
}

Frame BuildTableStatus(uint32_t wealth, bool leaveIsFree) {
  Frame f = MakeFrame(MsgType::TableNotice);
  f[kSubCodeByte] = notice::kStatus;
  WriteLE32(f, notice::kWealth, wealth);
  f[notice::kLeaveIsFree] = leaveIsFree ? 1 : 0;
  return f;
}

Frame BuildUserInfo(const SeatedPlayer& p, int receiverSeat) {
  const Account& a = *p.account;
  Frame f = MakeFrame(MsgType::UserInfo);
  f[kSeatByte] = SeatBit(receiverSeat);
  WriteGbkText(f, info::kNickname, info::kNicknameLen, a.nickname);
  WriteByteText(f, info::kFace, a.face);
  f[info::kSex] = a.male ? 1 : 0;
  WriteGbkText(f, info::kLocation, info::kLocationLen, a.location);
  WriteLE64(f, info::kPoints, static_cast<uint64_t>(std::max<int64_t>(a.points, 0)));
  WriteLE64(f, info::kCredit, 100);
  WriteLE64(f, info::kGold, static_cast<uint64_t>(std::max<int64_t>(a.gold, 0)));
  WriteLE64(f, info::kLevelNumber, static_cast<uint64_t>(a.level));
  WriteGbkText(f, info::kLevelName, info::kLevelNameLen, LevelName(a.level));
  WriteLE32(f, info::kCounters, a.logins);
  WriteLE32(f, info::kCounters + 4, a.disconnects);
  WriteLE32(f, info::kCounters + 8, a.wins);
  WriteLE32(f, info::kCounters + 12, a.losses);
  WriteByteText(f, info::kAccount, a.name);
  WriteGbkText(f, info::kTitle, info::kTitleLen, TitleForLevel(a.level));
  f[info::kReady] = p.ready ? 1 : 0;
  WriteByteText(f, info::kSoundSetting, "01");
  WriteLE64(f, info::kSeatWord, SeatBit(p.seat));
  WriteLE32(f, info::kWealth, p.wealth);
  f[info::kPropsOff] = 0;  // this server answers the prop store
  return f;
}

Frame BuildUserLeft(std::string_view account) {
  Frame f = MakeFrame(MsgType::UserLeft);
  WriteByteText(f, account_notice::kAccount, account.substr(0, account_notice::kAccountLen));
  return f;
}

Frame BuildReadyReport(std::string_view account) {
  Frame f = MakeFrame(MsgType::ReadyReport);
  f[kSubCodeByte] = notice::kReady;
  WriteByteText(f, account_notice::kAccount, account.substr(0, account_notice::kAccountLen));
  return f;
}

Frame BuildRemoval(uint8_t removedBits, uint8_t changeRoomBits) {
  Frame f = MakeFrame(MsgType::TableNotice);
  f[kSeatByte] = removedBits & 0x3F;
  f[notice::kChangeRoomBits] = changeRoomBits & 0x3F;
  f[kSubCodeByte] = notice::kRemoval;
  return f;
}

Frame BuildSessionEnded(std::string_view text) {
  Frame f = MakeFrame(MsgType::SessionEnded);
  WriteGbkText(f, session_end::kText, session_end::kTextLen - 1, text);  // leaves byte 215 as the terminator
  return f;
}

Frame BuildDeal(const Cards& cards, uint32_t handNumber) {
  Frame f = MakeFrame(MsgType::Deal);
  for (std::size_t i = 0; i < cards.size() && i < kHandSize; ++i) WriteCard(f, deal::kCards + 4 * i, cards[i]);
  WriteLE32(f, deal::kHandNumber, handNumber);
  return f;
}

Frame BuildPlayReport(const Action& a, int turnSeconds) {
  Frame f = MakeFrame(MsgType::PlayReport);
  f[kSeatByte] = SeatBit(a.actor);
  f[report::kNextSeat] = a.next >= 0 ? SeatBit(a.next) : 0;
  f[report::kSituation] = static_cast<uint8_t>(a.situation);
  f[report::kCount] = static_cast<uint8_t>(a.cards.size());
  f[report::kGroupSize] = a.cards.empty() ? 0 : a.groupSize;
  for (std::size_t j = 0; j < a.cards.size() && j < kHandSize; ++j) WriteCard(f, report::kCards + 4 * j, a.cards[j]);
  f[report::kCountdown] = static_cast<uint8_t>(std::clamp(turnSeconds, 2, 255));
  return f;
}

Frame BuildHandResult(const HandResultFields& r) {
  Frame f = MakeFrame(MsgType::HandResult);
  f[kSeatByte] = SeatBit(r.seat);
  WriteBE32(f, result::kStake, r.stake);
  f[result::kCurrency] = 1;
  f[result::kCount] = static_cast<uint8_t>(std::min<std::size_t>(r.remaining.size(), kHandSize));
  for (std::size_t i = 0; i < kHandSize; ++i) {
    // A word with its last byte at 0x80 or more ends the list.
    WriteCard(f, result::kCards + 4 * i, i < r.remaining.size() ? r.remaining[i] : static_cast<CardWord>(0xFF000000u));
  }
  f[result::kPlace] = static_cast<uint8_t>(r.place);
  f[result::kHandSign] = r.handScore > 0 ? 1 : 0;
  WriteLE64(f, result::kHandScore, static_cast<uint64_t>(r.handScore < 0 ? -r.handScore : r.handScore));
  f[result::kGameSign] = r.gameScore > 0 || (r.gameScore == 0 && r.subtotal > 0) ? 1 : 0;
  WriteLE64(f, result::kGameScore, static_cast<uint64_t>(r.gameScore < 0 ? -r.gameScore : r.gameScore));
  f[result::kLevel] = static_cast<uint8_t>(std::clamp(r.level, 1, 40));
  f[result::kHandOutcome] = r.handOutcome;
  f[result::kGameOutcome] = r.gameOutcome;
  WriteLE64(f, result::kSubtotal, static_cast<uint64_t>(r.subtotal < 0 ? -r.subtotal : r.subtotal));
  f[result::kCapped] = r.capped ? 1 : 0;
  WriteGbkText(f, result::kText, result::kTextLen, r.winnerText);
  return f;
}

Frame BuildGoldChange(bool own, int64_t amount, std::string_view account) {
  Frame f = MakeFrame(own ? MsgType::OwnGoldChange : MsgType::OtherGoldChange);
  f[gold::kSign] = amount < 0 ? 1 : 0;
  WriteLE64(f, gold::kAmount, static_cast<uint64_t>(amount < 0 ? -amount : amount));
  if (!own) WriteGbkText(f, gold::kAccount, gold::kAccountLen - 1, account);
  return f;
}

bool ValidAccountName(std::string_view name) {
  if (name.empty() || name.size() > login::kNameLen) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '.' || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::optional<LoginRequest> ParseLogin(const Frame& f) {
  LoginRequest r;
  if (IsType(f, MsgType::Login)) {
    r.reconnect = false;
  } else if (IsType(f, MsgType::ReconnectRequest)) {
    r.reconnect = true;
  } else {
    return std::nullopt;
  }
  r.account = ReadByteText(f, login::kName, login::kNameLen);
  r.key = ReadByteText(f, login::kKey, login::kKeyLen);
  if (!ValidAccountName(r.account) || r.key.empty()) return std::nullopt;
  r.token = ReadBE16(f, kTokenOffset);
  r.handNumber = ReadLE32(f, login::kHandNumber);
  return r;
}

std::optional<PlayRequest> ParsePlay(const Frame& f) {
  if (!IsType(f, MsgType::Play)) return std::nullopt;
  PlayRequest r;
  if (f[kSubCodeByte] == play::kPass) {
    r.pass = true;
    return r;
  }
  if (f[kSubCodeByte] != play::kPlay) return std::nullopt;
  const uint8_t n = f[play::kCount];
  if (n < 1 || n > kHandSize) return std::nullopt;
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t at = play::kCards + 4 * k;
    const uint8_t rank = f[at], suit = f[at + 2], marks = f[at + 3];
    if (!ValidRank(rank) || !ValidSuit(rank, suit) || marks >= 0x80) return std::nullopt;
    r.cards.push_back(MakeCard(rank, suit, marks / 16 == 1, marks & 0x0F));
  }
  return r;
}

std::optional<Frame> RelayChat(const Frame& in, int senderSeat) {
  if (!IsType(in, MsgType::Chat) || ReadBE32(in, chat::kMarker) != 0) return std::nullopt;
  Frame out = MakeFrame(MsgType::Chat);
  out[kSeatByte] = SeatBit(senderSeat);
  if (in[chat::kCanned] == 1) {
    const uint8_t* d = &in[chat::kClip];
    for (std::size_t i = 0; i < chat::kClipLen; ++i) {
      if (d[i] > 9) return std::nullopt;
    }
    const int list = in[chat::kClipList];
    const int index = in[chat::kClipIndex] * 100 + in[chat::kClipIndex + 1] * 10 + in[chat::kClipIndex + 2];
    if (d[0] != 1 || in[chat::kClipSex] > 1 || in[chat::kClipListener] > 1 || (list != 1 && list != 2)) {
      return std::nullopt;
    }
    if (index >= (list == 1 ? 16 : 18)) return std::nullopt;
    out[chat::kCanned] = 1;
    for (std::size_t i = 0; i < chat::kClipLen; ++i) out[chat::kClip + i] = d[i];
    out[chat::kClicked] = in[chat::kClicked] & 0x3F;
    if (in[chat::kAddressed] == 1 && SeatOfBit(in[chat::kAddressee]) >= 0) {
      out[chat::kAddressed] = 1;
      out[chat::kAddressee] = in[chat::kAddressee];
    }
    return out;
  }
  if (in[chat::kCanned] != 0) return std::nullopt;
  // Typed text: re-encode so that a relayed line is always well-formed GBK.
  const std::string text = ReadGbkText(in, chat::kText, chat::kTextEnd - chat::kText);
  if (text.empty()) return std::nullopt;
  if (WriteGbkText(out, chat::kText, chat::kTextEnd - chat::kText, text) == 0) return std::nullopt;
  out[chat::kAddressed] = in[chat::kAddressed] == 1 ? 1 : 0;
  return out;
}

Frame BuildCannedPhrase(int seat, bool male, int list, int index) {
  Frame f = MakeFrame(MsgType::Chat);
  f[kSeatByte] = SeatBit(seat);
  f[chat::kCanned] = 1;
  const uint8_t digits[chat::kClipLen] = {1, static_cast<uint8_t>(male ? 1 : 0), 1, static_cast<uint8_t>(list),
                             static_cast<uint8_t>(index / 100), static_cast<uint8_t>(index / 10 % 10),
                             static_cast<uint8_t>(index % 10)};
  for (std::size_t i = 0; i < chat::kClipLen; ++i) f[chat::kClip + i] = digits[i];
  return f;
}

}  // namespace vorlan::server
