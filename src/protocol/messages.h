// Where each message keeps its fields: one namespace per message, each
// offset named once, and beside it the message as a struct with its
// Encode…/Decode… pair. The client and the server build and read frames
// only through these, so the two cannot drift apart. Offsets that mean the
// same in every frame (type, seat, sub-code, token) are in frame.h.
//
// Decoding never fails and never reads past the frame: every field has a
// fixed place inside the 272 bytes, and a count is used only up to the slots
// the layout has. A field keeps the byte it came in as where a reader tells
// more values apart than a flag would (a sign byte of 2 is neither sign);
// the receiver judges what the values mean. Where a peer's request can be
// refused (login, play), the server checks the decoded struct.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cards/card_word.h"
#include "protocol/frame.h"
#include "protocol/game.h"

namespace vorlan {

// Login (18) and reconnect request (28), client to server; the login reply
// (18) and reconnect reply (29) server to client.
namespace login {
inline constexpr std::size_t kLoginMark = 14;  // 1 in every login request
inline constexpr std::size_t kName = 16, kNameLen = 16;
inline constexpr std::size_t kKey = 32, kKeyLen = 200;
inline constexpr std::size_t kHandNumber = 268;  // the hand a reconnect returns to
// Reply fields.
inline constexpr std::size_t kTimeouts = 10;  // timeouts before auto-play, plus one
inline constexpr std::size_t kTurnSeconds = 11;
inline constexpr std::size_t kResult = kSubCodeByte;  // 1 accepted, 2 start failed, else bad key
inline constexpr std::size_t kAdUrl = 16, kAdUrlLen = 100;
}  // namespace login

// Login (18) or, with `reconnect`, the reconnect request (28). Name and key
// go out one byte per character in their one-byte GBK codes and are read
// back one byte per character.
struct LoginMsg {
  bool reconnect = false;
  std::string account;
  std::string key;
  uint16_t token = 0;       // reconnect: the session token echoed back
  uint32_t handNumber = 0;  // reconnect: the hand it returns to
  bool operator==(const LoginMsg&) const = default;
};
// nullopt when a character of the name or key has no one-byte code.
std::optional<Frame> EncodeLogin(const LoginMsg& m);
// nullopt for a frame of any other type.
std::optional<LoginMsg> DecodeLogin(const Frame& f);
// Turns a built login frame into the reconnect request for `token` and
// `handNumber`, name and key as they stand.
void MakeReconnectFrame(Frame& login, uint16_t token, uint32_t handNumber);

// The login reply's result (byte 15); any value but 1 and 2 is a bad key.
enum class LoginResult : uint8_t { kAccepted = 1, kStartFailed = 2, kBadKey = 3 };

struct LoginReplyMsg {
  LoginResult result = LoginResult::kBadKey;
  int allowedTimeouts = 0;  // timeouts before auto-play; on the wire plus one
  uint8_t turnSeconds = 0;
  std::string adUrl;  // one byte per character; one of 100 or more is not sent
  bool operator==(const LoginReplyMsg&) const = default;
};
Frame EncodeLoginReply(const LoginReplyMsg& m);
LoginReplyMsg DecodeLoginReply(const Frame& f);

// Reconnect reply (29): accepted when the sub-code is 1.
struct ReconnectReplyMsg {
  bool accepted = false;
  bool operator==(const ReconnectReplyMsg&) const = default;
};
Frame EncodeReconnectReply(const ReconnectReplyMsg& m);
ReconnectReplyMsg DecodeReconnectReply(const Frame& f);

// Table notice (16): by sub-code, the table status (0), a ready request (1)
// and the removal of players short of gold (3 and more).
namespace notice {
inline constexpr uint8_t kStatus = 0, kReady = 1, kRemoval = 3;
// Status (0) and leave (0, client to server).
inline constexpr std::size_t kRandomSeat = 11;
inline constexpr std::size_t kStartAnimation = 13;
inline constexpr std::size_t kWealth = 16;  // 32-bit little-endian
inline constexpr std::size_t kLeaveIsFree = 26;
// Removal: the removed seats in the seat byte, these must change rooms.
inline constexpr std::size_t kChangeRoomBits = 11;
}  // namespace notice

// The table notice's kind (sub-code): status, ready, or a removal from 3 on.
inline uint8_t NoticeKindOf(const Frame& f) { return f[kSubCodeByte]; }

// Table status (16, sub-code 0), server to client.
struct TableStatusMsg {
  bool randomSeats = false;     // this table changes seats at random before a game
  bool seatChangeNow = false;   // the random seat change is happening now
  uint32_t wealth = 0;          // the wealth multiplier
  uint8_t leaveIsFree = 0;      // 1 free, 0 leaving counts as escaping, else no news
  bool operator==(const TableStatusMsg&) const = default;
};
Frame EncodeTableStatus(const TableStatusMsg& m);
TableStatusMsg DecodeTableStatus(const Frame& f);

// Removal of players short of gold (16, sub-code 3 and more).
struct RemovalMsg {
  uint8_t removedBits = 0;     // seat bits of the removed players
  uint8_t changeRoomBits = 0;  // of those, who must change rooms
  uint8_t kind = notice::kRemoval;
  bool operator==(const RemovalMsg&) const = default;
};
Frame EncodeRemoval(const RemovalMsg& m);
RemovalMsg DecodeRemoval(const Frame& f);

// User information (20), one player as the receiver sees it.
namespace info {
inline constexpr std::size_t kNickname = 16, kNicknameLen = 32;
inline constexpr std::size_t kFace = 48, kFaceLen = 16;
inline constexpr std::size_t kSex = 64;
inline constexpr std::size_t kLocation = 72, kLocationLen = 8;
inline constexpr std::size_t kPoints = 80, kCredit = 88, kGold = 96, kLevelNumber = 104;
inline constexpr std::size_t kLevelName = 112, kLevelNameLen = 16;
inline constexpr std::size_t kNumber128 = 128, kNumber136 = 136, kNumber144 = 144;
inline constexpr std::size_t kCounters = 152;  // four 32-bit counters
inline constexpr std::size_t kAccount = 168, kAccountLen = 16;
inline constexpr std::size_t kTitle = 184, kTitleLen = 24;
inline constexpr std::size_t kReady = 208;
inline constexpr std::size_t kSoundSetting = 210, kText218 = 218, kShortTextLen = 8;
inline constexpr std::size_t kSeatWord = 226;  // the player's seat bit, 64-bit
inline constexpr std::size_t kWealth = 234;    // 32-bit little-endian
inline constexpr std::size_t kPropsOff = 255;
}  // namespace info

struct UserInfoMsg {
  uint8_t receiverBit = 0;  // the receiver's own seat bit; 0: the frame carries no wealth
  std::string nickname;     // GBK
  std::string face;         // portrait name, one byte per character
  uint8_t sex = 0;          // nonzero: male
  std::string location;     // GBK
  uint64_t points = 0, credit = 0, gold = 0, level = 0;
  std::string levelName;  // GBK
  // Three amounts the server sends and no reader uses; kept so that what
  // comes in can be built again byte for byte.
  uint64_t spare128 = 0, spare136 = 0, spare144 = 0;
  uint32_t logins = 0, disconnects = 0, wins = 0, losses = 0;
  std::string account;  // one byte per character
  std::string title;    // GBK
  bool ready = false;
  std::string setting;    // the player's sound setting, one byte per character
  std::string spareText;  // one byte per character, unused by the client
  uint64_t seatWord = 0;  // its low byte is the player's seat bit
  uint32_t wealth = 0;    // the player's wealth multiplier
  bool propsOff = false;
  uint8_t seatBit() const { return static_cast<uint8_t>(seatWord & 0xFF); }
  bool operator==(const UserInfoMsg&) const = default;
};
Frame EncodeUserInfo(const UserInfoMsg& m);
UserInfoMsg DecodeUserInfo(const Frame& f);

// User left (21), ready report (23): an account name.
namespace account_notice {
inline constexpr std::size_t kAccount = 16, kAccountLen = 16;
inline constexpr std::size_t kAdjustLastByte = 8;  // 1: the name's first byte is one too high
inline constexpr std::size_t kShortCountdown = 11;  // 1: the ready countdown is 10 s, not 12
}  // namespace account_notice

// User left (21). The decoded name is the one meant: a first byte sent one
// too high has been put back.
struct UserLeftMsg {
  std::string account;
  bool nameRaised = false;      // the first byte goes out one higher
  bool shortCountdown = false;  // the ready countdown that follows is 10 s
  bool operator==(const UserLeftMsg&) const = default;
};
Frame EncodeUserLeft(const UserLeftMsg& m);
UserLeftMsg DecodeUserLeft(const Frame& f);

// Ready report (23).
struct ReadyReportMsg {
  std::string account;
  bool ready = true;  // sub-code 1
  bool operator==(const ReadyReportMsg&) const = default;
};
Frame EncodeReadyReport(const ReadyReportMsg& m);
ReadyReportMsg DecodeReadyReport(const Frame& f);

// Session ended (22).
namespace session_end {
inline constexpr std::size_t kText = 16, kTextLen = 200;
}  // namespace session_end

// Session ended (22): the reason, GBK; byte 215 always ends it.
struct SessionEndedMsg {
  std::string text;
  bool operator==(const SessionEndedMsg&) const = default;
};
Frame EncodeSessionEnded(const SessionEndedMsg& m);
SessionEndedMsg DecodeSessionEnded(const Frame& f);

// Deal (1): the receiver's nine cards.
namespace deal {
inline constexpr std::size_t kCards = 16;  // nine 32-bit card words
inline constexpr std::size_t kHandNumber = 268;
}  // namespace deal

struct DealMsg {
  std::array<CardWord, kHandSize> cards{};
  uint32_t handNumber = 0;
  bool operator==(const DealMsg&) const = default;
};
Frame EncodeDeal(const DealMsg& m);
DealMsg DecodeDeal(const Frame& f);

// Play report (6), server to client.
namespace report {
inline constexpr std::size_t kSituation = kSubCodeByte;
inline constexpr std::size_t kNextSeat = 11;
inline constexpr std::size_t kCount = 17;  // 0: a pass
inline constexpr std::size_t kGroupSize = 18;
inline constexpr std::size_t kCards = 20;  // card words
inline constexpr std::size_t kCountdown = 255;
}  // namespace report

// What the next seat is asked to do, as the play report tells it. Other
// values may arrive; they open nothing.
enum class Situation : uint8_t {
  kFollow = 0,       // beat the last play or pass
  kNewTrick = 1,     // everyone passed: the last player leads again
  kAfterFinish = 9,  // the trick's winner went out; the next seat leads
  kHandOver = 10,    // play is over for this hand
};
// The table is cleared and the next play leads.
inline bool OpensTrick(Situation s) {
  return s == Situation::kNewTrick || s == Situation::kAfterFinish || s == Situation::kHandOver;
}
// The seat asked to act must lead: it may not pass.
inline bool MustLead(Situation s) { return s == Situation::kNewTrick || s == Situation::kAfterFinish; }

struct PlayReportMsg {
  uint8_t actorBit = 0;  // the seat that has just acted
  uint8_t nextBit = 0;   // the seat that acts next; 0 when the hand is over
  Situation situation = Situation::kFollow;
  uint8_t count = 0;  // cards played; 0 a pass
  uint8_t groupSize = 0;
  std::array<CardWord, kHandSize> cards{};  // the first `count` are the play
  uint8_t countdown = 0;                    // turn seconds, when above 1
  bool pass() const { return count == 0; }
  bool operator==(const PlayReportMsg&) const = default;
};
Frame EncodePlayReport(const PlayReportMsg& m);
PlayReportMsg DecodePlayReport(const Frame& f);

// Play (7), client to server: a pass (sub-code 1) or a play (2).
namespace play {
inline constexpr uint8_t kPass = 1, kPlay = 2;
inline constexpr std::size_t kCount = 17;
inline constexpr std::size_t kGroupSize = 18;
inline constexpr std::size_t kTags = 20;   // one tag byte per card, in play order
inline constexpr std::size_t kCards = 32;  // card words
}  // namespace play

// Play (7): `kind` is kPass or kPlay as sent; a pass carries nothing else.
struct PlayMsg {
  uint8_t seatBit = 0;
  uint8_t kind = play::kPlay;
  uint8_t count = 0;
  uint8_t groupSize = 0;
  std::array<uint8_t, kHandSize> tags{};  // in play order before wild cards were moved
  std::array<CardWord, kHandSize> cards{};
  bool operator==(const PlayMsg&) const = default;
};
Frame EncodePlay(const PlayMsg& m);
PlayMsg DecodePlay(const Frame& f);

// Hand result (9), one per seat.
namespace result {
inline constexpr std::size_t kStake = 8;  // 32-bit big-endian
inline constexpr std::size_t kCurrency = 15;
inline constexpr std::size_t kCount = 16;
inline constexpr std::size_t kCards = 20;  // cards still held
inline constexpr std::size_t kPlace = 56;
inline constexpr std::size_t kHandSign = 57, kHandScore = 58;
inline constexpr std::size_t kGameSign = 66, kGameScore = 67;
inline constexpr std::size_t kLevel = 75;
inline constexpr std::size_t kHandOutcome = 76, kGameOutcome = 77;
inline constexpr std::size_t kSubtotal = 79;
inline constexpr std::size_t kCapped = 87;
inline constexpr std::size_t kText = 96, kTextLen = 20;
inline constexpr uint8_t kPositive = 1;  // a sign byte: 1 positive, anything else not
// Fills the card slots after the last held card.
inline constexpr CardWord kHeldEnd = static_cast<CardWord>(0xFF000000u);
}  // namespace result

// A hand's and a game's outcome for one player. Other values may arrive.
enum class HandOutcome : uint8_t { kDrawn = 0, kWon = 1, kLost = 2 };
enum class GameOutcome : uint8_t { kGoesOn = 0, kWon = 1, kLost = 2 };
struct HandResultMsg {
  uint8_t seatBit = 0;
  uint32_t stake = 0;     // the room's stake
  uint8_t currency = 1;   // 1 gold coins, else gold bars
  uint8_t heldCount = 0;  // cards still held, as sent
  // The held cards: at most heldCount and nine, up to the first word whose
  // last byte is 0x80 or more.
  std::vector<CardWord> held;
  uint8_t place = 0;
  uint8_t handSign = 0, gameSign = 0;  // result::kPositive or not
  uint64_t handScore = 0, gameScore = 0, subtotal = 0;  // magnitudes
  uint8_t level = 1;
  HandOutcome handOutcome = HandOutcome::kDrawn;
  GameOutcome gameOutcome = GameOutcome::kGoesOn;
  bool capped = false;     // the gold was capped
  std::string winnerText;  // GBK
  bool operator==(const HandResultMsg&) const = default;
};
Frame EncodeHandResult(const HandResultMsg& m);
HandResultMsg DecodeHandResult(const Frame& f);

// Gold change, own (91) and another player's (92).
namespace gold {
inline constexpr std::size_t kSign = 16;
inline constexpr std::size_t kAmount = 17;
inline constexpr std::size_t kAccount = 25, kAccountLen = 17;
}  // namespace gold

// Gold change: own (91) or, naming the account, another player's (92).
struct GoldChangeMsg {
  bool own = true;
  bool negative = false;  // the sign byte is nonzero
  uint64_t amount = 0;    // magnitude
  std::string account;    // 92 only; GBK, at most 16 bytes go out
  bool operator==(const GoldChangeMsg&) const = default;
};
Frame EncodeGoldChange(const GoldChangeMsg& m);
GoldChangeMsg DecodeGoldChange(const Frame& f);

// Chat (19): typed text or a canned phrase; with a marker, plug-in traffic.
namespace chat {
inline constexpr std::size_t kAddressed = 5, kClicked = 7, kAddressee = 8, kCanned = 11;
inline constexpr std::size_t kText = 16, kTextEnd = 216;
inline constexpr std::size_t kMarker = 236;  // 272 or 260: the frame is the plug-in's
inline constexpr uint32_t kPluginMarkA = 272, kPluginMarkB = 260;
inline constexpr std::size_t kMaxChars = 100;
// A canned phrase's clip code: seven digits, one per byte, from byte 16:
// always 1, the speaker's sex (1 male), 1 as sent (a listener at an odd
// distance plays 0), the list (1 or 2) and the index in three digits.
inline constexpr std::size_t kClip = 16, kClipLen = 7;
inline constexpr std::size_t kClipSex = 17, kClipListener = 18, kClipList = 19, kClipIndex = 20;
}  // namespace chat

// A chat frame. Typed text and the clip code share bytes 16 on: a canned
// phrase carries the clip, anything else the text.
struct ChatMsg {
  uint8_t seatBit = 0;       // the sender; 0: a notice of the server
  uint8_t addressed = 0;     // 1: said to one player
  uint8_t clickedBit = 0;    // canned: the seat its sender last clicked
  uint8_t addresseeBit = 0;  // canned and addressed: to whom
  uint8_t canned = 0;        // 1: a canned phrase
  std::array<uint8_t, chat::kClipLen> clip{};
  // Typed text, GBK on the wire: read from byte 16 while the position is at
  // most 216; a lead byte takes the next byte unless that is 0.
  std::string text;
  uint32_t marker = 0;  // chat::kPluginMarkA or B: the plug-in's traffic
  bool fromPlugin() const { return marker == chat::kPluginMarkA || marker == chat::kPluginMarkB; }
  int clipList() const { return clip[chat::kClipList - chat::kClip]; }
  // The phrase's index; only meaningful when its three digits are below 10.
  int clipIndex() const {
    const std::size_t at = chat::kClipIndex - chat::kClip;
    return clip[at] * 100 + clip[at + 1] * 10 + clip[at + 2];
  }
  bool operator==(const ChatMsg&) const = default;
};
// Canned: the clip digits; typed: the text, cut to what fits bytes 16..215.
Frame EncodeChat(const ChatMsg& m);
ChatMsg DecodeChat(const Frame& f);
// The plug-in's traffic, told by the marker alone (the queue and the
// dispatcher look at every chat frame).
inline bool IsPluginChat(const Frame& f) {
  const uint32_t marker = ReadBE32(f, chat::kMarker);
  return marker == chat::kPluginMarkA || marker == chat::kPluginMarkB;
}
// The digits of a canned phrase's clip code.
std::array<uint8_t, chat::kClipLen> ClipDigits(bool male, int list, int index);

// Prop request (45): the request code whose eighth part says which request
// waits for the next deal.
namespace prop_request {
inline constexpr std::size_t kCode = 8;  // 16-bit big-endian
// The two kinds parked between a hand's end and the next deal, as the
// request code divided by 8 (codes 1032-1039 and 3088-3095).
inline constexpr std::array<uint16_t, 2> kParkedKinds = {129, 386};
}  // namespace prop_request

// A prop request as the send job sees it: only its code.
inline uint16_t PropRequestCodeOf(const Frame& f) { return ReadBE16(f, prop_request::kCode); }

// The prop store between the reference plug-in and the server: requests go
// out as type 45, replies come back as type 44 (docs/props.md).
namespace prop_store {
inline constexpr std::size_t kCode = prop_request::kCode;  // 16-bit big-endian
inline constexpr uint16_t kList = 257, kBuy = 258;
inline constexpr std::size_t kItem = 10;  // buy: the item's number
// Replies.
inline constexpr std::size_t kStatus = 10;  // a StoreStatus
inline constexpr std::size_t kGold = 12;  // the player's gold afterwards, 64-bit little-endian
inline constexpr std::size_t kCount = 20;
inline constexpr std::size_t kEntries = 24, kEntrySize = 22, kMaxEntries = 8;
// Within an entry: number, how many the player owns, price (32-bit
// little-endian), name (GBK).
inline constexpr std::size_t kEntryId = 0, kEntryOwned = 1, kEntryPrice = 2;
inline constexpr std::size_t kEntryName = 6, kEntryNameLen = 16;
static_assert(kEntries + kMaxEntries * kEntrySize <= 256);
}  // namespace prop_store

// A store request (45): list, or buy `item`.
struct StoreRequestMsg {
  uint16_t code = prop_store::kList;
  uint8_t item = 0;  // buy only
  bool operator==(const StoreRequestMsg&) const = default;
};
Frame EncodeStoreRequest(const StoreRequestMsg& m);
StoreRequestMsg DecodeStoreRequest(const Frame& f);

struct StoreEntryMsg {
  uint8_t id = 0;
  uint8_t owned = 0;
  uint32_t price = 0;
  std::string name;  // GBK
  bool operator==(const StoreEntryMsg&) const = default;
};
// How the server answered a store request. Other values may arrive; the
// plug-in reads them as a closed store.
enum class StoreStatus : uint8_t { kOk = 0, kNoGold = 1, kNoSuchItem = 2, kUnavailable = 3 };

// A store reply (44): the listing after the request `code`.
struct StoreReplyMsg {
  uint16_t code = 0;
  StoreStatus status = StoreStatus::kOk;
  uint64_t gold = 0;
  std::vector<StoreEntryMsg> entries;  // at most kMaxEntries
  bool operator==(const StoreReplyMsg&) const = default;
};
Frame EncodeStoreReply(const StoreReplyMsg& m);
StoreReplyMsg DecodeStoreReply(const Frame& f);

// Prop score (46): the prizes of a game, sent before its last hand results.
// Per seat number: gold (32-bit little-endian), an item's number (0: none)
// and its name (GBK).
namespace prop_prize {
inline constexpr std::size_t kGold = 16, kItem = 40, kItemName = 48, kItemNameLen = 16;
static_assert(kItemName + 6 * kItemNameLen <= 256);
}  // namespace prop_prize

// Prop score (46), per seat number.
struct PrizesMsg {
  std::array<uint32_t, kSeats> gold{};
  std::array<uint8_t, kSeats> item{};  // 0: none
  std::array<std::string, kSeats> itemName;
  bool operator==(const PrizesMsg&) const = default;
};
Frame EncodePrizes(const PrizesMsg& m);
PrizesMsg DecodePrizes(const Frame& f);

// The frames the client builds from nothing but its seat.
Frame LeaveFrame(uint8_t ownSeatBit);      // table notice 0
Frame ReadyFrame(uint8_t ownSeatBit);      // table notice 1
Frame KeepAliveFrame(uint8_t ownSeatBit);  // 24
Frame PassFrame(uint8_t ownSeatBit);       // play 7, sub-code 1

}  // namespace vorlan
