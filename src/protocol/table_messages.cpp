// The messages about the table and its players: table notices, user
// information, user left, ready report, session ended, gold changes.
#include "protocol/messages.h"

namespace vorlan {
namespace {

void WriteAccount(Frame& f, const std::string& account) {
  // Cuts the account to kAccountLen bytes before writing, so a longer account cannot run past its
  // field; user-left and ready report both put it at this offset.
  WriteByteText(f, account_notice::kAccount, std::string_view(account).substr(0, account_notice::kAccountLen));
}

}  // namespace

Frame EncodeTableStatus(const TableStatusMsg& m) {
  Frame f = MakeFrame(MsgType::TableNotice);
  // The status notice shares its message type with removal notices; this sub-code byte is what
  // tells the two apart.
  f[kSubCodeByte] = notice::kStatus;
  f[notice::kRandomSeat] = m.randomSeats ? 1 : 0;
  f[notice::kStartAnimation] = m.seatChangeNow ? 1 : 0;
  WriteLE32(f, notice::kWealth, m.wealth);
  f[notice::kLeaveIsFree] = m.leaveIsFree;
  return f;
}

TableStatusMsg DecodeTableStatus(const Frame& f) {
  // The sub-code is not checked, so the caller must already have dispatched on it. The two flags
  // count only an exact 1 as set, while leaveIsFree is copied raw both ways.
  TableStatusMsg m;
  m.randomSeats = f[notice::kRandomSeat] == 1;
  m.seatChangeNow = f[notice::kStartAnimation] == 1;
  m.wealth = ReadLE32(f, notice::kWealth);
  m.leaveIsFree = f[notice::kLeaveIsFree];
  return m;
}

Frame EncodeRemoval(const RemovalMsg& m) {
  Frame f = MakeFrame(MsgType::TableNotice);
  // Removed seats go out as a bit set in the seat byte, and the notice's kind goes in the sub-code
  // byte.
  f[kSeatByte] = m.removedBits;
  f[notice::kChangeRoomBits] = m.changeRoomBits;
  f[kSubCodeByte] = m.kind;
  return f;
}

RemovalMsg DecodeRemoval(const Frame& f) {
  return {f[kSeatByte], f[notice::kChangeRoomBits], f[kSubCodeByte]};
}

Frame EncodeUserInfo(const UserInfoMsg& m) {
  // Texts go into fixed-width GBK fields, large numbers as eight little-endian bytes, and the four
  // counters as consecutive four-byte values from kCounters in the order logins, disconnects,
  // wins, losses.
  Frame f = MakeFrame(MsgType::UserInfo);
  f[kSeatByte] = m.receiverBit;
  WriteGbkText(f, info::kNickname, info::kNicknameLen, m.nickname);
  WriteByteText(f, info::kFace, m.face);
  f[info::kSex] = m.sex;
  WriteGbkText(f, info::kLocation, info::kLocationLen, m.location);
  WriteLE64(f, info::kPoints, m.points);
  WriteLE64(f, info::kCredit, m.credit);
  WriteLE64(f, info::kGold, m.gold);
  WriteLE64(f, info::kLevelNumber, m.level);
  WriteGbkText(f, info::kLevelName, info::kLevelNameLen, m.levelName);
  WriteLE64(f, info::kNumber128, m.spare128);
  WriteLE64(f, info::kNumber136, m.spare136);
  WriteLE64(f, info::kNumber144, m.spare144);
  WriteLE32(f, info::kCounters, m.logins);
  WriteLE32(f, info::kCounters + 4, m.disconnects);
  WriteLE32(f, info::kCounters + 8, m.wins);
  WriteLE32(f, info::kCounters + 12, m.losses);
  WriteByteText(f, info::kAccount, m.account);
  WriteGbkText(f, info::kTitle, info::kTitleLen, m.title);
  f[info::kReady] = m.ready ? 1 : 0;
  WriteByteText(f, info::kSoundSetting, m.setting);
  WriteByteText(f, info::kText218, m.spareText);
  WriteLE64(f, info::kSeatWord, m.seatWord);
  WriteLE32(f, info::kWealth, m.wealth);
  f[info::kPropsOff] = m.propsOff ? 1 : 0;
  return f;
}

UserInfoMsg DecodeUserInfo(const Frame& f) {
  UserInfoMsg m;
  m.receiverBit = f[kSeatByte];
  m.nickname = ReadGbkText(f, info::kNickname, info::kNicknameLen);
  m.face = ReadByteText(f, info::kFace, info::kFaceLen);
  m.sex = f[info::kSex];
  m.location = ReadGbkText(f, info::kLocation, info::kLocationLen);
  m.points = ReadLE64(f, info::kPoints);
  m.credit = ReadLE64(f, info::kCredit);
  m.gold = ReadLE64(f, info::kGold);
  m.level = ReadLE64(f, info::kLevelNumber);
  m.levelName = ReadGbkText(f, info::kLevelName, info::kLevelNameLen);
  m.spare128 = ReadLE64(f, info::kNumber128);
  m.spare136 = ReadLE64(f, info::kNumber136);
  m.spare144 = ReadLE64(f, info::kNumber144);
  m.logins = ReadLE32(f, info::kCounters);
  m.disconnects = ReadLE32(f, info::kCounters + 4);
  m.wins = ReadLE32(f, info::kCounters + 8);
  m.losses = ReadLE32(f, info::kCounters + 12);
  m.account = ReadByteText(f, info::kAccount, info::kAccountLen);
  m.title = ReadGbkText(f, info::kTitle, info::kTitleLen);
  // Ready needs exactly 1, while propsOff takes any nonzero byte as set.
  m.ready = f[info::kReady] == 1;
  m.setting = ReadByteText(f, info::kSoundSetting, info::kShortTextLen);
  m.spareText = ReadByteText(f, info::kText218, info::kShortTextLen);
  m.seatWord = ReadLE64(f, info::kSeatWord);
  m.wealth = ReadLE32(f, info::kWealth);
  m.propsOff = f[info::kPropsOff] != 0;
  return m;
}

Frame EncodeUserLeft(const UserLeftMsg& m) {
  Frame f = MakeFrame(MsgType::UserLeft);
  WriteAccount(f, m.account);
  // With nameRaised the flag byte is set and the account's first byte is raised by one, wrapping
  // 255 to 0 through the uint8_t cast; DecodeUserLeft lowers it again. An account starting with
  // 0x61 goes out starting with 0x62.
  if (m.nameRaised) {
    f[account_notice::kAdjustLastByte] = 1;
    f[account_notice::kAccount] = static_cast<uint8_t>(f[account_notice::kAccount] + 1);
  }
  f[account_notice::kShortCountdown] = m.shortCountdown ? 1 : 0;
  return f;
}

UserLeftMsg DecodeUserLeft(const Frame& f) {
  UserLeftMsg m;
  m.nameRaised = f[account_notice::kAdjustLastByte] == 1;
  m.shortCountdown = f[account_notice::kShortCountdown] == 1;
  // The frame is const, so the first byte is lowered in a copy before the account is read; without
  // this step a raised name would decode one off.
  Frame copy = f;
  if (m.nameRaised) copy[account_notice::kAccount] = static_cast<uint8_t>(copy[account_notice::kAccount] - 1);
  m.account = ReadByteText(copy, account_notice::kAccount, account_notice::kAccountLen);
  return m;
}

Frame EncodeReadyReport(const ReadyReportMsg& m) {
  Frame f = MakeFrame(MsgType::ReadyReport);
  // Not ready goes out as sub-code 0, and decoding treats any sub-code other than notice::kReady
  // as not ready.
  f[kSubCodeByte] = m.ready ? notice::kReady : 0;
  WriteAccount(f, m.account);
  return f;
}

ReadyReportMsg DecodeReadyReport(const Frame& f) {
  return {ReadByteText(f, account_notice::kAccount, account_notice::kAccountLen), f[kSubCodeByte] == notice::kReady};
}

Frame EncodeSessionEnded(const SessionEndedMsg& m) {
  Frame f = MakeFrame(MsgType::SessionEnded);
  // At most kTextLen - 1 bytes are written, so the field's last byte stays as MakeFrame left it,
  // while decoding reads the whole field.
  WriteGbkText(f, session_end::kText, session_end::kTextLen - 1, m.text);
  return f;
}

SessionEndedMsg DecodeSessionEnded(const Frame& f) {
  return {ReadGbkText(f, session_end::kText, session_end::kTextLen)};
}

Frame EncodeGoldChange(const GoldChangeMsg& m) {
  // The message type carries whether the change is the receiver's own. Only another player's
  // change has an account, written short of the field's last byte.
  Frame f = MakeFrame(m.own ? MsgType::OwnGoldChange : MsgType::OtherGoldChange);
  f[gold::kSign] = m.negative ? 1 : 0;
  WriteLE64(f, gold::kAmount, m.amount);
  if (!m.own) WriteGbkText(f, gold::kAccount, gold::kAccountLen - 1, m.account);
  return f;
}

GoldChangeMsg DecodeGoldChange(const Frame& f) {
  GoldChangeMsg m;
  // Any frame that is not OtherGoldChange decodes as own, and any nonzero sign byte decodes as
  // negative, though encoding writes only 0 or 1.
  m.own = !IsType(f, MsgType::OtherGoldChange);
  m.negative = f[gold::kSign] != 0;
  m.amount = ReadLE64(f, gold::kAmount);
  if (!m.own) m.account = ReadGbkText(f, gold::kAccount, gold::kAccountLen);
  return m;
}

}  // namespace vorlan
