// Where each message keeps its fields: one namespace per message, each
// offset named once. The client reads and builds frames through these names
// and so does the server, so the two cannot drift apart. Offsets that mean
// the same in every frame (type, seat, sub-code, token) are in frame.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "protocol/frame.h"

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

// User left (21), ready report (23): an account name.
namespace account_notice {
inline constexpr std::size_t kAccount = 16, kAccountLen = 16;
inline constexpr std::size_t kAdjustLastByte = 8;  // 1: the name's first byte is one too high
inline constexpr std::size_t kShortCountdown = 11;  // 1: the ready countdown is 10 s, not 12
}  // namespace account_notice

// Session ended (22).
namespace session_end {
inline constexpr std::size_t kText = 16, kTextLen = 200;
}  // namespace session_end

// Deal (1): the receiver's nine cards.
namespace deal {
inline constexpr std::size_t kCards = 16;  // nine 32-bit card words
inline constexpr std::size_t kHandNumber = 268;
}  // namespace deal

// Play report (6), server to client.
namespace report {
inline constexpr std::size_t kSituation = kSubCodeByte;
// Situations 1 and 9 (the next seat leads) and 10 (the hand's play is over)
// open a new trick.
constexpr bool OpensTrick(uint8_t situation) {
  return situation == 1 || situation == 9 || situation == 10;
}
inline constexpr std::size_t kNextSeat = 11;
inline constexpr std::size_t kCount = 17;  // 0: a pass
inline constexpr std::size_t kGroupSize = 18;
inline constexpr std::size_t kCards = 20;  // card words
inline constexpr std::size_t kCountdown = 255;
}  // namespace report

// Play (7), client to server: a pass (sub-code 1) or a play (2).
namespace play {
inline constexpr uint8_t kPass = 1, kPlay = 2;
inline constexpr std::size_t kCount = 17;
inline constexpr std::size_t kGroupSize = 18;
inline constexpr std::size_t kTags = 20;   // one tag byte per card, in play order
inline constexpr std::size_t kCards = 32;  // card words
}  // namespace play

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
}  // namespace result

// Gold change, own (91) and another player's (92).
namespace gold {
inline constexpr std::size_t kSign = 16;
inline constexpr std::size_t kAmount = 17;
inline constexpr std::size_t kAccount = 25, kAccountLen = 17;
}  // namespace gold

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

// Prop request (45): the request code whose eighth part says which request
// waits for the next deal.
namespace prop_request {
inline constexpr std::size_t kCode = 8;  // 16-bit big-endian
// The two kinds parked between a hand's end and the next deal, as the
// request code divided by 8 (codes 1032-1039 and 3088-3095).
inline constexpr std::array<uint16_t, 2> kParkedKinds = {129, 386};
}  // namespace prop_request

// The prop store between the reference plug-in and the server: requests go
// out as type 45, replies come back as type 44 (docs/props.md).
namespace prop_store {
inline constexpr std::size_t kCode = prop_request::kCode;  // 16-bit big-endian
inline constexpr uint16_t kList = 257, kBuy = 258;
inline constexpr std::size_t kItem = 10;  // buy: the item's number
// Replies.
inline constexpr std::size_t kStatus = 10;
inline constexpr uint8_t kOk = 0, kNoGold = 1, kNoSuchItem = 2, kUnavailable = 3;
inline constexpr std::size_t kGold = 12;  // the player's gold afterwards, 64-bit little-endian
inline constexpr std::size_t kCount = 20;
inline constexpr std::size_t kEntries = 24, kEntrySize = 22, kMaxEntries = 8;
// Within an entry: number, how many the player owns, price (32-bit
// little-endian), name (GBK).
inline constexpr std::size_t kEntryId = 0, kEntryOwned = 1, kEntryPrice = 2;
inline constexpr std::size_t kEntryName = 6, kEntryNameLen = 16;
static_assert(kEntries + kMaxEntries * kEntrySize <= 256);
}  // namespace prop_store

// Prop score (46): the prizes of a game, sent before its last hand results.
// Per seat number: gold (32-bit little-endian), an item's number (0: none)
// and its name (GBK).
namespace prop_prize {
inline constexpr std::size_t kGold = 16, kItem = 40, kItemName = 48, kItemNameLen = 16;
static_assert(kItemName + 6 * kItemNameLen <= 256);
}  // namespace prop_prize

// The frames the client builds from nothing but its seat.
Frame LeaveFrame(uint8_t ownSeatBit);      // table notice 0
Frame ReadyFrame(uint8_t ownSeatBit);      // table notice 1
Frame KeepAliveFrame(uint8_t ownSeatBit);  // 24
Frame PassFrame(uint8_t ownSeatBit);       // play 7, sub-code 1

}  // namespace vorlan
