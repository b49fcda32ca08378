// Every message's bytes, written out from the wire layout by hand: each
// struct must encode to exactly these bytes, and these bytes must decode to
// the struct. The offsets here are literal on purpose; they are the one
// place a test spells them, so a wrong name in the protocol header shows.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "protocol/messages.h"

namespace vorlan {
namespace {

// A field's first byte offset and its bytes.
struct Bytes {
  std::size_t at;
  std::vector<uint8_t> bytes;
};

// A frame of zeros with `type` at byte 3 and the given bytes in place.
Frame Wire(uint8_t type, std::initializer_list<Bytes> fields) {
  Frame f{};
  f[3] = type;
  for (const Bytes& b : fields) {
    for (std::size_t i = 0; i < b.bytes.size(); ++i) f.at(b.at + i) = b.bytes[i];
  }
  return f;
}

// The bytes without a terminating zero; the zeroed frame supplies the end.
std::vector<uint8_t> Text(const std::string& s) { return {s.begin(), s.end()}; }

::testing::AssertionResult SameBytes(const Frame& got, const Frame& want) {
  // The first differing byte is named, so a wrong offset shows where it is.
  for (std::size_t i = 0; i < kFrameSize; ++i) {
    if (got[i] != want[i]) {
      return ::testing::AssertionFailure() << "byte " << i << " is " << int{got[i]} << ", want " << int{want[i]};
    }
  }
  return ::testing::AssertionSuccess();
}

template <class Msg>
struct Case {
  const char* name;
  Msg msg;
  Frame wire;
};

// The sender's encoder gives the wire bytes; the receiver's decoder gives
// the struct back.
template <class Msg, class Encode, class Decode>
void BothWays(const std::vector<Case<Msg>>& cases, Encode encode, Decode decode) {
  // Each case must encode to its wire bytes and decode back to an equal struct.
  for (const Case<Msg>& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(SameBytes(encode(c.msg), c.wire));
    EXPECT_TRUE(decode(c.wire) == c.msg);
  }
}

// Rank 5 standing for 7, hearts, wild with tag 3: bytes 05 07 04 13.
constexpr CardWord kWildFive = 0x13040705;
// Rank 14 (ace) of spades with tag 2: bytes 0E 00 08 02.
constexpr CardWord kAce = 0x0208000E;

// A login is type 18 with byte 14 set, the account at 16 and the key at 32. A reconnect request is
// type 28 and adds 0xABCD at 260 as AB CD, high byte first, and 0x01020304 at 268 as 04 03 02 01,
// low byte first.
TEST(GoldenFrames, Login) {
  LoginMsg reconnect{true, "alice", "k3y", 0xABCD, 0x01020304};
  BothWays<LoginMsg>(
      {
          {"login", {false, "alice", "k3y", 0, 0},
           Wire(18, {{14, {1}}, {16, Text("alice")}, {32, Text("k3y")}})},
          {"reconnect request",
           reconnect,
           Wire(28, {{14, {1}}, {16, Text("alice")}, {32, Text("k3y")}, {260, {0xAB, 0xCD}}, {268, {4, 3, 2, 1}}})},
      },
      [](const LoginMsg& m) { return EncodeLogin(m).value_or(Frame{}); },
      [](const Frame& f) { return DecodeLogin(f).value_or(LoginMsg{}); });

  // A login frame already built turns into the same reconnect request.
  Frame login = *EncodeLogin({false, "alice", "k3y", 0, 0});
  // A login frame rebuilt in place must equal a reconnect request encoded from scratch.
  MakeReconnectFrame(login, 0xABCD, 0x01020304);
  EXPECT_TRUE(SameBytes(login, *EncodeLogin(reconnect)));
  // A character with no one-byte code makes the encoder return no frame. The lambdas above turn
  // such a failure into an empty frame or message.
  EXPECT_FALSE(EncodeLogin({false, "爱丽丝", "k3y", 0, 0}).has_value()) << "a double-byte character has no one-byte code";
  // Type 20 is refused by the login decoder.
  EXPECT_FALSE(DecodeLogin(Wire(20, {{16, Text("alice")}})).has_value()) << "not a login";
}

// Allowed timeouts are stored plus one: 2 becomes byte 10 = 3, 0 becomes 1 and 254 becomes 255.
// Byte 11 carries the other number, and results 1 to 3 go to byte 15. The address starts at 16
// when it fits.
TEST(GoldenFrames, LoginReply) {
  BothWays<LoginReplyMsg>(
      {
          {"accepted", {LoginResult::kAccepted, 2, 20, "http://ad.example/x"},
           Wire(18, {{10, {3}}, {11, {20}}, {15, {1}}, {16, Text("http://ad.example/x")}})},
          {"start failed", {LoginResult::kStartFailed, 0, 10, ""}, Wire(18, {{10, {1}}, {11, {10}}, {15, {2}}})},
          {"bad key", {LoginResult::kBadKey, 254, 255, ""}, Wire(18, {{10, {255}}, {11, {255}}, {15, {3}}})},
      },
      EncodeLoginReply, DecodeLoginReply);
  // An address of 100 characters does not fit the field and is not sent.
  EXPECT_TRUE(SameBytes(EncodeLoginReply({LoginResult::kAccepted, 0, 9, std::string(100, 'a')}),
                        Wire(18, {{10, {1}}, {11, {9}}, {15, {1}}})));
  // A byte 10 of 0 leaves minus one timeout; result 7 is still a refusal.
  EXPECT_EQ(DecodeLoginReply(Wire(18, {})).allowedTimeouts, -1);
  // An unknown result byte such as 7 is kept as it is, not mapped to a known result.
  EXPECT_EQ(DecodeLoginReply(Wire(18, {{15, {7}}})).result, static_cast<LoginResult>(7));
}

// Reconnect replies keep their answer in byte 15, and only 1 means accepted.
TEST(GoldenFrames, ReconnectReply) {
  BothWays<ReconnectReplyMsg>({{"accepted", {true}, Wire(29, {{15, {1}}})}, {"refused", {false}, Wire(29, {})}},
                              EncodeReconnectReply, DecodeReconnectReply);
  EXPECT_FALSE(DecodeReconnectReply(Wire(29, {{15, {2}}})).accepted);
}

// Flags sit at 11 and 13, the multiplier at 16 low byte first, and byte 26 is copied raw, so 7
// survives both ways.
TEST(GoldenFrames, TableStatus) {
  BothWays<TableStatusMsg>(
      {
          {"free to leave, multiplier 3", {false, false, 3, 1}, Wire(16, {{16, {3, 0, 0, 0}}, {26, {1}}})},
          {"seat change now", {true, true, 0x01020304, 0}, Wire(16, {{11, {1}}, {13, {1}}, {16, {4, 3, 2, 1}}})},
          {"leave byte saying neither", {false, false, 0, 7}, Wire(16, {{26, {7}}})},
      },
      EncodeTableStatus, DecodeTableStatus);
  EXPECT_FALSE(DecodeTableStatus(Wire(16, {{11, {2}}})).randomSeats) << "only 1 means random seats";
}

// Seats 4 and 5 are bits 16 and 32, 48 together, at byte 6. Byte 11 holds seat 5's bit alone, and
// byte 15 the kind.
TEST(GoldenFrames, Removal) {
  BothWays<RemovalMsg>({{"seats 4 and 5, 5 changes rooms", {48, 32, 3}, Wire(16, {{6, {48}}, {11, {32}}, {15, {3}}})},
                        {"kind 4", {1, 0, 4}, Wire(16, {{6, {1}}, {15, {4}}})}},
                       EncodeRemoval, DecodeRemoval);
}

// The texts go in their two-byte encodings. Numbers are low byte first: points 0x0102 become 02
// 01, the gold is eight bytes at 96 and losses of 0x01000000 become 00 00 00 01 at 164.
TEST(GoldenFrames, UserInfo) {
  UserInfoMsg m;
  m.receiverBit = 8;
  m.nickname = "鲍勃";
  m.face = "w2";
  m.sex = 1;
  m.location = "中文";
  m.points = 0x0102;
  m.credit = 100;
  m.gold = 0x0102030405060708;
  m.level = 3;
  m.levelName = "第三级";
  m.spare128 = 5;
  m.spare136 = 6;
  m.spare144 = 7;
  m.logins = 11;
  m.disconnects = 12;
  m.wins = 13;
  m.losses = 0x01000000;
  m.account = "bob";
  m.title = "你好";
  m.ready = true;
  m.setting = "01";
  m.spareText = "xy";
  m.seatWord = 16;
  m.wealth = 2;
  m.propsOff = true;
  BothWays<UserInfoMsg>(
      {{"every field", m,
        Wire(20, {{6, {8}},
                  {16, {0xB1, 0xAB, 0xB2, 0xAA}},
                  {48, Text("w2")},
                  {64, {1}},
                  {72, {0xD6, 0xD0, 0xCE, 0xC4}},
                  {80, {2, 1}},
                  {88, {100}},
                  {96, {8, 7, 6, 5, 4, 3, 2, 1}},
                  {104, {3}},
                  {112, {0xB5, 0xDA, 0xC8, 0xFD, 0xBC, 0xB6}},
                  {128, {5}},
                  {136, {6}},
                  {144, {7}},
                  {152, {11, 0, 0, 0, 12, 0, 0, 0, 13, 0, 0, 0, 0, 0, 0, 1}},
                  {168, Text("bob")},
                  {184, {0xC4, 0xE3, 0xBA, 0xC3}},
                  {208, {1}},
                  {210, Text("01")},
                  {218, Text("xy")},
                  {226, {16}},
                  {234, {2}},
                  {255, {1}}})}},
      EncodeUserInfo, DecodeUserInfo);
  // seatBit() is taken from the seat word at 226.
  EXPECT_EQ(m.seatBit(), 16);
  EXPECT_FALSE(DecodeUserInfo(Wire(20, {{208, {2}}})).ready) << "only 1 means ready";
  EXPECT_TRUE(DecodeUserInfo(Wire(20, {{255, {9}}})).propsOff) << "any nonzero byte turns props off";
}

// Byte 8 set means the account's first byte is one higher on the wire: "aob" is sent as "bob". A
// sixteen-character account fills bytes 16 to 31 with no zero of its own.
TEST(GoldenFrames, UserLeft) {
  BothWays<UserLeftMsg>(
      {
          {"plain", {"bob", false, false}, Wire(21, {{16, Text("bob")}})},
          {"first byte raised", {"aob", true, false}, Wire(21, {{8, {1}}, {11, {0}}, {16, Text("bob")}})},
          {"short countdown", {"carl", false, true}, Wire(21, {{11, {1}}, {16, Text("carl")}})},
          {"sixteen characters", {"abcdefghijklmnop", false, false}, Wire(21, {{16, Text("abcdefghijklmnop")}})},
      },
      EncodeUserLeft, DecodeUserLeft);
}

// A ready report is the account at 16 with 1 at byte 15 when ready.
TEST(GoldenFrames, ReadyReport) {
  BothWays<ReadyReportMsg>({{"ready", {"dora", true}, Wire(23, {{15, {1}}, {16, Text("dora")}})},
                            {"not ready", {"dora", false}, Wire(23, {{16, Text("dora")}})}},
                           EncodeReadyReport, DecodeReadyReport);
}

// The reason starts at 16 in its two-byte encoding. An empty reason leaves the frame all zero
// after the type.
TEST(GoldenFrames, SessionEnded) {
  BothWays<SessionEndedMsg>({{"reason", {"你好 bye"}, Wire(22, {{16, {0xC4, 0xE3, 0xBA, 0xC3, ' ', 'b', 'y', 'e'}}})},
                             {"empty", {""}, Wire(22, {})}},
                            EncodeSessionEnded, DecodeSessionEnded);
  // The text ends at byte 214 at the latest: byte 215 stays its end.
  const Frame longest = EncodeSessionEnded({std::string(300, 'z')});
  EXPECT_EQ(longest[214], 'z');
  EXPECT_EQ(longest[215], 0);
}

// Type 91 is the user's own change and 92 another's. The sign byte is 16 and the amount at 17 is
// low byte first, so 500 becomes F4 01. Another player's nickname follows at 25.
TEST(GoldenFrames, GoldChange) {
  BothWays<GoldChangeMsg>(
      {
          {"own loss of 500", {true, true, 500, ""}, Wire(91, {{16, {1}}, {17, {0xF4, 0x01}}})},
          {"own gain, eight bytes", {true, false, 0x0807060504030201, ""},
           Wire(91, {{17, {1, 2, 3, 4, 5, 6, 7, 8}}})},
          {"another player's", {false, false, 7, "鲍勃"}, Wire(92, {{17, {7}}, {25, {0xB1, 0xAB, 0xB2, 0xAA}}})},
      },
      EncodeGoldChange, DecodeGoldChange);
  EXPECT_TRUE(DecodeGoldChange(Wire(91, {{16, {9}}})).negative) << "any nonzero sign byte is negative";
}

// Cards are four-byte words, low byte first, from 16, so card 8 lands at 16 + 32 = 48. Hand number
// 12345 is 0x3039, written 39 30 at 268.
TEST(GoldenFrames, Deal) {
  DealMsg m;
  m.cards[0] = kWildFive;
  m.cards[8] = kAce;
  m.handNumber = 12345;
  BothWays<DealMsg>({{"two cards", m, Wire(1, {{16, {5, 7, 4, 0x13}}, {48, {0x0E, 0, 8, 2}}, {268, {0x39, 0x30, 0, 0}}})}},
                    EncodeDeal, DecodeDeal);
}

// Byte 15 carries the situation: follow is 0 and writes nothing, a new trick is 1 and hand over is
// 10. Cards are four-byte words from 20, and the countdown is at 255.
TEST(GoldenFrames, PlayReport) {
  PlayReportMsg play;
  play.actorBit = 32;
  play.nextBit = 1;
  play.situation = Situation::kFollow;
  play.count = 2;
  play.groupSize = 2;
  play.cards[0] = kWildFive;
  play.cards[1] = kAce;
  play.countdown = 30;
  PlayReportMsg pass;
  pass.actorBit = 2;
  pass.nextBit = 4;
  pass.situation = Situation::kNewTrick;
  pass.countdown = 1;
  PlayReportMsg over;
  over.actorBit = 4;
  over.situation = Situation::kHandOver;
  BothWays<PlayReportMsg>(
      {
          {"a play of two", play,
           Wire(6, {{6, {32}}, {11, {1}}, {17, {2}}, {18, {2}}, {20, {5, 7, 4, 0x13, 0x0E, 0, 8, 2}}, {255, {30}}})},
          {"a pass, new trick", pass, Wire(6, {{6, {2}}, {11, {4}}, {15, {1}}, {255, {1}}})},
          {"hand over, nobody next", over, Wire(6, {{6, {4}}, {15, {10}}})},
      },
      EncodePlayReport, DecodePlayReport);
  // The message with no cards counts as a pass.
  EXPECT_TRUE(pass.pass());
  EXPECT_FALSE(play.pass());
  // Byte 9 decodes to kAfterFinish.
  EXPECT_EQ(DecodePlayReport(Wire(6, {{15, {9}}})).situation, Situation::kAfterFinish);
}

TEST(GoldenFrames, Situations) {
  struct Row {
    uint8_t byte;
    bool opens, leads;
  };
  // Bytes 1 and 9 both open a trick and force a lead, and 10 opens without forcing one. Bytes 0, 2
  // and 11 do neither.
  for (const Row& r : std::initializer_list<Row>{
           {0, false, false}, {1, true, true}, {9, true, true}, {10, true, false}, {2, false, false}, {11, false, false}}) {
    const Situation s = DecodePlayReport(Wire(6, {{15, {r.byte}}})).situation;
    EXPECT_EQ(OpensTrick(s), r.opens) << int{r.byte};
    EXPECT_EQ(MustLead(s), r.leads) << int{r.byte};
  }
}

// A play is kind 2 at byte 15 and a pass is kind 1. The tags sit at 20 and the cards as four-byte
// words at 32.
TEST(GoldenFrames, Play) {
  PlayMsg play;
  play.seatBit = 4;
  play.kind = play::kPlay;
  play.count = 2;
  play.groupSize = 2;
  play.tags = {2, 3};
  play.cards[0] = kAce;
  play.cards[1] = kWildFive;
  PlayMsg pass;
  pass.seatBit = 4;
  pass.kind = play::kPass;
  BothWays<PlayMsg>(
      {
          {"a play of two", play,
           Wire(7, {{6, {4}}, {15, {2}}, {17, {2}}, {18, {2}}, {20, {2, 3}}, {32, {0x0E, 0, 8, 2, 5, 7, 4, 0x13}}})},
          {"a pass", pass, Wire(7, {{6, {4}}, {15, {1}}})},
      },
      EncodePlay, DecodePlay);
  // PassFrame builds the same bytes as an encoded pass.
  EXPECT_TRUE(SameBytes(PassFrame(4), Wire(7, {{6, {4}}, {15, {1}}})));
}

// The stake goes at 8 low byte first, the held count at 16, and nine card slots at 20 with unused
// slots holding 00 00 00 FF. The hand score 300 is 2C 01 at 58, the game score 0x0102 is 02 01 at
// 67, the outcomes sit at 76 and 77, the capped flag at 87 and the winner text at 96.
TEST(GoldenFrames, HandResult) {
  HandResultMsg m;
  m.seatBit = 2;
  m.stake = 0x01020304;
  m.currency = 1;
  m.heldCount = 2;
  m.held = {kAce, kWildFive};
  m.place = 6;
  m.handSign = 0;
  m.handScore = 300;
  m.gameSign = 1;
  m.gameScore = 0x0102;
  m.level = 40;
  m.handOutcome = HandOutcome::kLost;
  m.gameOutcome = GameOutcome::kWon;
  m.subtotal = 9;
  m.capped = true;
  m.winnerText = "你好";
  const std::vector<uint8_t> end = {0, 0, 0, 0xFF};
  std::vector<uint8_t> cards = {0x0E, 0, 8, 2, 5, 7, 4, 0x13};
  for (int i = 2; i < 9; ++i) cards.insert(cards.end(), end.begin(), end.end());
  // A default message still carries 1 at bytes 15 and 75, and nine empty slots.
  HandResultMsg empty;
  std::vector<uint8_t> noCards;
  for (int i = 0; i < 9; ++i) noCards.insert(noCards.end(), end.begin(), end.end());
  BothWays<HandResultMsg>(
      {
          {"two cards held, game won", m,
           Wire(9, {{6, {2}}, {8, {1, 2, 3, 4}}, {15, {1}}, {16, {2}}, {20, cards}, {56, {6}}, {58, {0x2C, 1}},
                    {66, {1}}, {67, {2, 1}}, {75, {40}}, {76, {2}}, {77, {1}}, {79, {9}}, {87, {1}},
                    {96, {0xC4, 0xE3, 0xBA, 0xC3}}})},
          {"nothing held", empty, Wire(9, {{15, {1}}, {20, noCards}, {75, {1}}})},
      },
      EncodeHandResult, DecodeHandResult);

  // The receiver reads no further than the count, nine slots, or the first
  // end mark, whichever comes first.
  struct Row {
    const char* name;
    uint8_t count;
    std::size_t held;
  };
  std::vector<uint8_t> nineAces;
  for (int i = 0; i < 9; ++i) nineAces.insert(nineAces.end(), {0x0E, 0, 8, 2});
  // Count 3 reads three of the nine aces, and count 200 stops at nine slots. The count byte itself
  // is kept either way.
  for (const Row& r : std::initializer_list<Row>{{"count below the cards", 3, 3}, {"count of 200", 200, 9}}) {
    const HandResultMsg d = DecodeHandResult(Wire(9, {{16, {r.count}}, {20, nineAces}}));
    EXPECT_EQ(d.held.size(), r.held) << r.name;
    EXPECT_EQ(d.heldCount, r.count) << r.name;
  }
  // A slot ending in 0x80 also stops the list, so only one card is read despite a count of 5.
  EXPECT_EQ(DecodeHandResult(Wire(9, {{16, {5}}, {20, {0x0E, 0, 8, 2, 0, 0, 0, 0x80}}})).held.size(), 1u);
  EXPECT_TRUE(DecodeHandResult(Wire(9, {{87, {5}}})).capped) << "any nonzero byte means capped";
}

// Byte 5 is the addressed flag, 6 the sender's seat bit, 7 the clicked bit, 8 the addressee and 11
// the canned flag. Canned clips store seven digits from 16. The plug-in marker is four bytes at
// 236, high byte first: 00 00 01 10 is 272.
TEST(GoldenFrames, Chat) {
  ChatMsg typed;
  typed.seatBit = 16;
  typed.addressed = 1;
  typed.text = "hi 你好";
  ChatMsg canned;
  canned.seatBit = 8;
  canned.addressed = 1;
  canned.clickedBit = 2;
  canned.addresseeBit = 32;
  canned.canned = 1;
  canned.clip = {1, 0, 1, 2, 0, 1, 7};
  ChatMsg plugin;
  plugin.marker = 272;
  BothWays<ChatMsg>(
      {
          {"typed, addressed", typed, Wire(19, {{5, {1}}, {6, {16}}, {16, {'h', 'i', ' ', 0xC4, 0xE3, 0xBA, 0xC3}}})},
          {"canned", canned, Wire(19, {{5, {1}}, {6, {8}}, {7, {2}}, {8, {32}}, {11, {1}}, {16, {1, 0, 1, 2, 0, 1, 7}}})},
          {"plug-in marker", plugin, Wire(19, {{236, {0, 0, 1, 16}}})},
      },
      EncodeChat, DecodeChat);
  EXPECT_TRUE(plugin.fromPlugin());
  // 260 (00 00 01 04) also counts as the plug-in's, but 261 does not.
  EXPECT_TRUE(DecodeChat(Wire(19, {{236, {0, 0, 1, 4}}})).fromPlugin());
  EXPECT_FALSE(DecodeChat(Wire(19, {{236, {0, 0, 1, 5}}})).fromPlugin());
  // The digits 1 0 1 2 0 1 7 give list 2 and index 17. ClipDigits rebuilds them with byte 1 set by
  // its first argument.
  EXPECT_EQ(canned.clipList(), 2);
  EXPECT_EQ(canned.clipIndex(), 17);
  const std::array<uint8_t, 7> clip = {1, 1, 1, 2, 0, 1, 7};
  EXPECT_EQ(ClipDigits(true, 2, 17), clip);

  // Typed text is read in lead-byte pairs while the position is at most 216.
  std::vector<uint8_t> hundredWide;
  for (int i = 0; i < 100; ++i) hundredWide.insert(hundredWide.end(), {0xBA, 0xC3});  // 好
  std::string hundredHao;
  for (int i = 0; i < 100; ++i) hundredHao += "好";
  // A hundred two-byte characters fill bytes 16 to 215 and are all read.
  EXPECT_EQ(DecodeChat(Wire(19, {{16, hundredWide}})).text, hundredHao);
  const std::vector<uint8_t> narrow(256, 'a');  // bytes 16 to the frame's end
  // Single bytes are read while the position is at most 216, so positions 16 to 216 give 201
  // characters.
  EXPECT_EQ(DecodeChat(Wire(19, {{16, narrow}})).text, std::string(201, 'a'));
  // A lead byte at position 216 still takes its partner at 217.
  Frame edge = Wire(19, {{16, narrow}, {216, {0xBA, 0xC3}}});
  EXPECT_EQ(DecodeChat(edge).text, std::string(200, 'a') + "好");
  // A lead byte followed by the end of the text does not swallow the zero.
  EXPECT_EQ(DecodeChat(Wire(19, {{16, {'x', 0xBA}}})).text, "x\xEF\xBF\xBD");
  // A text longer than the field is cut at a character: 101 two-byte
  // characters leave 100 (bytes 16..215).
  std::string long_text;
  for (int i = 0; i < 101; ++i) long_text += "你";
  ChatMsg tooLong;
  tooLong.text = long_text;
  const Frame cut = EncodeChat(tooLong);
  // The last whole character ends at 215, so byte 216 stays zero instead of holding half a
  // character.
  EXPECT_EQ(cut[214], 0xC4);
  EXPECT_EQ(cut[215], 0xE3);
  EXPECT_EQ(cut[216], 0);
}

// The code is two bytes at 8, high byte first: 257 becomes 01 01. The item is at 10, and 04 0A
// read back as 1034.
TEST(GoldenFrames, StoreRequest) {
  BothWays<StoreRequestMsg>({{"list", {257, 0}, Wire(45, {{8, {1, 1}}})}, {"buy item 3", {258, 3}, Wire(45, {{8, {1, 2}}, {10, {3}}})}},
                            EncodeStoreRequest, DecodeStoreRequest);
  EXPECT_EQ(PropRequestCodeOf(Wire(45, {{8, {0x04, 0x0A}}})), 1034);
}

// The code is at 8 high byte first, the status at 10 and the gold at 12 low byte first. The count
// is at 20. Each 22-byte entry from 24 holds two bytes, a value low byte first, two zeros and the
// name, so the second entry starts at 46.
TEST(GoldenFrames, StoreReply) {
  StoreReplyMsg m;
  m.code = 258;
  m.status = StoreStatus::kNoGold;
  m.gold = 0x0102;
  m.entries = {{3, 2, 0x0304, "中文"}, {9, 0, 5, "x"}};
  BothWays<StoreReplyMsg>(
      {{"two entries", m,
        Wire(44, {{8, {1, 2}}, {10, {1}}, {12, {2, 1}}, {20, {2}}, {24, {3, 2, 4, 3, 0, 0, 0xD6, 0xD0, 0xCE, 0xC4}},
                  {46, {9, 0, 5, 0, 0, 0, 'x'}}})}},
      EncodeStoreReply, DecodeStoreReply);
  // A count above eight reads eight entries.
  EXPECT_EQ(DecodeStoreReply(Wire(44, {{20, {200}}})).entries.size(), 8u);
}

// Gold is four bytes per seat from 16, so seat 5 lands at 36. Item bytes follow one per seat from
// 40, so seat 2's is 42. Seat 2's item name is at 80.
TEST(GoldenFrames, Prizes) {
  PrizesMsg m;
  m.gold[0] = 500;
  m.gold[5] = 0x01020304;
  m.item[2] = 4;
  m.itemName[2] = "中文";
  BothWays<PrizesMsg>({{"gold for seats 0 and 5, an item for seat 2", m,
                        Wire(46, {{16, {0xF4, 1}}, {36, {4, 3, 2, 1}}, {42, {4}}, {80, {0xD6, 0xD0, 0xCE, 0xC4}}})}},
                       EncodePrizes, DecodePrizes);
}

// Leave, ready and keep-alive frames carry only the seat bit at 6; ready adds 1 at byte 15.
TEST(GoldenFrames, SeatOnlyFrames) {
  struct Row {
    const char* name;
    Frame built, wire;
  };
  for (const Row& r : std::initializer_list<Row>{
           {"leave", LeaveFrame(8), Wire(16, {{6, {8}}})},
           {"ready", ReadyFrame(8), Wire(16, {{6, {8}}, {15, {1}}})},
           {"keep-alive", KeepAliveFrame(8), Wire(24, {{6, {8}}})},
       }) {
    EXPECT_TRUE(SameBytes(r.built, r.wire)) << r.name;
  }
}

TEST(GoldenFrames, Amounts) {
  // Amounts are accumulated byte by byte from the most significant, a
  // rounding at every step.
  EXPECT_EQ(AmountAsDouble(0x0102), 258.0);
  // The largest amount converts the same way whether it comes from a number or from eight FF bytes
  // read at offset 8.
  EXPECT_EQ(AmountAsDouble(0xFFFFFFFFFFFFFFFFull), ReadLE64AsDouble(Wire(0, {{8, std::vector<uint8_t>(8, 0xFF)}}), 8));
}

}  // namespace
}  // namespace vorlan
