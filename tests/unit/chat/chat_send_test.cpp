/*
 * Drives the sending side of chat through the table's key input and the send button, then reads
 * the chat frames that left. TypeAndEnter fills the box and presses Enter, and SentChat flushes
 * the queue. Together they cover the own seat bit, the flood limit that only Enter keeps, the
 * hidden code, watching mode, the hundred-character cut, addressing a player by avatar, and
 * emptying a long history on a key press.
 */
#include <gtest/gtest.h>

#include "chat/chat_send.h"
#include "chat_fixture.h"
#include "table/seats.h"
#include "ui/main_buttons.h"

namespace vorlan::testing {
namespace {

class ChatSendTest : public ChatFixture {
 protected:
  // The box text is set first, then Enter goes to the Table form with "Chat" as the event's
  // widget, so the key handler reads the text just placed.
  void TypeAndEnter(const std::string& text) {
    ChatBox() = text;
    t().input.Key(t(), "Table", KeyEvent{kKeyEnter, "", false, "Chat"});
  }
};

// Seat bit 8 is the user's own, at screen position 0 in kBitAt; the box is emptied once the line
// is sent.
TEST_F(ChatSendTest, TypedLineLeavesInGbkWithTheOwnSeat) {
  TypeAndEnter("hi 你好");
  auto sent = SentChat();
  ASSERT_EQ(sent.size(), 1u);
  const ChatMsg said = DecodeChat(sent[0]);
  EXPECT_EQ(said.seatBit, 8);
  EXPECT_EQ(said.addressed, 0);
  EXPECT_EQ(said.canned, 0);
  EXPECT_EQ(said.text, "hi 你好");
  EXPECT_EQ(ChatBox(), "");
}

// The second Enter comes 700 ms after the first and is refused: a notice goes to the history and
// its text leaves the box. The button still sends "three" at that moment, and Enter works 150 ms
// later. So a button send does not restart the limit Enter keeps.
TEST_F(ChatSendTest, EnterWithinTheFloodLimitGivesTheNoticeAndTheSendButtonStillSends) {
  TypeAndEnter("one");
  Advance(700);
  TypeAndEnter("two");
  EXPECT_EQ(History().back(), "（发送消息太快！）");
  EXPECT_EQ(ChatBox(), "");
  // An empty box within the limit adds no notice.
  TypeAndEnter("");
  // The one history line is the notice; the empty Enter added nothing.
  EXPECT_EQ(History().size(), 1u);
  ChatBox() = "three";
  MainButtonClick(t(), MainButton::SendChat);
  Advance(150);  // 850 ms after the first line: Enter works again
  TypeAndEnter("four");
  std::vector<std::string> texts;
  for (const Frame& f : SentChat()) texts.push_back(ReadGbkText(f, chat::kText, 200));
  EXPECT_EQ(texts, (std::vector<std::string>{"one", "three", "four"}));
}

// Through the button the hidden code only leaves as text and changes nothing. Through Enter it
// turns auto play off, sets the turn to 10 seconds, and sends the code followed by a second line.
TEST_F(ChatSendTest, HiddenCodeOnlyFromEnter) {
  t().table.autoPlay = true;
  t().table.turnSeconds = 30;
  ChatBox() = kHiddenCode;
  MainButtonClick(t(), MainButton::SendChat);  // the button sends it as typed
  EXPECT_TRUE(t().table.autoPlay);
  TypeAndEnter(kHiddenCode);
  EXPECT_FALSE(t().table.autoPlay);
  EXPECT_EQ(t().table.turnSeconds, 10);
  auto sent = SentChat();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(DecodeChat(sent[0]).text, kHiddenCode);
  EXPECT_EQ(DecodeChat(sent[1]).text, "想睡觉啦! Zzz...");
}

// In watching mode Enter leaves the box as typed and sends nothing, yet the button still sends one
// chat frame.
TEST_F(ChatSendTest, WatchingModeIgnoresEnterButNotTheButton) {
  t().link.args.watchingMode = true;
  TypeAndEnter("seen?");
  EXPECT_EQ(ChatBox(), "seen?");
  MainButtonClick(t(), MainButton::SendChat);
  EXPECT_EQ(SentChat().size(), 1u);
}

// 150 wide characters go in and the first 100 come out, measured by the encoded size of "好" so the
// check holds whatever that size is.
TEST_F(ChatSendTest, LongTextIsCutToHundredCharacters) {
  std::string text;
  for (int i = 0; i < 150; ++i) text += "好";
  TypeAndEnter(text);
  auto sent = SentChat();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(DecodeChat(sent[0]).text, text.substr(0, 100 * std::string("好").size()));
  // The packing clears everything after the text, marker and token too.
  for (std::size_t i = chat::kTextEnd; i < kFrameSize; ++i) ASSERT_EQ(sent[0][i], 0) << i;
}

// A click on position 2's avatar writes the address prefix into the empty box and focuses it. A
// double click on another avatar swaps only the prefix, keeps the typed text and leaves focus
// alone. On Enter the frame is marked addressed, the sent text names the sender where the box said
// 你, and addressing ends.
TEST_F(ChatSendTest, AvatarClicksAddressAndASecondAvatarKeepsTheText) {
  AddressPlayer(t(), 2, false);
  EXPECT_EQ(ChatBox(), "你对卡尔说 ：");
  EXPECT_EQ(t().window.focusWidget, "Chat");
  ChatBox() += "出牌啊";
  t().window.focusWidget.clear();
  AddressPlayer(t(), 4, /*doubleClick=*/true);
  EXPECT_EQ(ChatBox(), "你对艾玛说 ：出牌啊");
  EXPECT_EQ(t().window.focusWidget, "");  // a double click leaves the focus
  EXPECT_EQ(t().chat.chatAddresseeBit, kBitAt[4]);
  TypeAndEnter(ChatBox());
  auto sent = SentChat();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(DecodeChat(sent[0]).addressed, 1);
  EXPECT_EQ(DecodeChat(sent[0]).text, "爱丽丝对艾玛说 ：出牌啊");
  EXPECT_FALSE(t().chat.chatAddressing);
}

// Addressing is refused for a box that already has text, for one's own avatar and for a cleared
// player; none of these starts addressing mode.
TEST_F(ChatSendTest, AddressingNeedsAnEmptyBoxAndAPlayer) {
  ChatBox() = "hello";
  AddressPlayer(t(), 1, false);
  EXPECT_EQ(ChatBox(), "hello");
  ChatBox().clear();
  AddressPlayer(t(), 0, false);  // one's own avatar
  EXPECT_EQ(ChatBox(), "");
  ClearPlayer(t(), 3);
  AddressPlayer(t(), 3, false);
  EXPECT_EQ(ChatBox(), "");
  EXPECT_FALSE(t().chat.chatAddressing);
}

// A prefix wiped before Enter ends addressing and sends no frame.
TEST_F(ChatSendTest, AnAddressedLineEmptiedByTheUserSendsNothing) {
  AddressPlayer(t(), 1, false);
  TypeAndEnter("");
  EXPECT_FALSE(t().chat.chatAddressing);
  EXPECT_TRUE(SentChat().empty());
}

// Only a key typed in the chat box empties the history, and only above 100 lines: 101 lines are
// cleared, 100 are kept. A key with no widget leaves 101 lines in place.
TEST_F(ChatSendTest, KeyPressInTheBoxEmptiesAHistoryPastHundredLines) {
  History().assign(101, "x ");
  t().input.Key(t(), "Table", KeyEvent{0, "a", false, "Chat"});
  EXPECT_TRUE(History().empty());
  History().assign(100, "x ");
  t().input.Key(t(), "Table", KeyEvent{0, "a", false, "Chat"});
  EXPECT_EQ(History().size(), 100u);
  // Keys elsewhere on the table leave it alone.
  History().assign(101, "x ");
  t().input.Key(t(), "Table", KeyEvent{0, "a", false, ""});
  EXPECT_EQ(History().size(), 101u);
}

}  // namespace
}  // namespace vorlan::testing
