/*
 * Covers the fixed chat phrases. They cover the two phrase lists, how a received phrase is shown
 * and voiced for each sending seat, and what out-of-range indexes do. They also cover the message
 * built when the user says a phrase, directly, while addressing a player or by double-clicking a
 * list line, and the hover pictures of the phrase buttons.
 */
#include <gtest/gtest.h>

#include "chat/canned_phrases.h"
#include "chat/chat_send.h"
#include "chat/speech_bubble.h"
#include "chat_fixture.h"

namespace vorlan::testing {
namespace {

class CannedPhraseTest : public ChatFixture {};

// 16 phrases in List1 plus 18 in List2 make the thirty-four of the test name.
TEST_F(CannedPhraseTest, ListsHoldTheThirtyFourPhrasesInOrder) {
  Form& w = PhraseWindow(t());
  ASSERT_EQ(w.w("List1").items.size(), 16u);
  ASSERT_EQ(w.w("List2").items.size(), 18u);
  EXPECT_EQ(w.w("List1").items[0], "要嘛的");
  EXPECT_EQ(w.w("List1").items[15], "还几颗");
  EXPECT_EQ(w.w("List2").items[14], "７７８８问下家");
  EXPECT_EQ(w.w("List2").items[17], "江湖险恶我先撤");
}

// Male senders at seats 1, 3 and 5 share one clip and seats 2 and 4 another. Female senders use a
// different pair, and the voice channel named in each entry follows the sending seat.
TEST_F(CannedPhraseTest, EachListenerPlaysTheClipOfItsDistance) {
  struct Case {
    int from;
    bool male;
    const char* voice;  // "" = nothing plays
  } cases[] = {
      {0, true, ""},  // the user's own phrase was heard when it was sent
      {1, true, "voice1:vrl/1102005.wav"},  {2, true, "voice2:vrl/1112005.wav"},
      {3, true, "voice3:vrl/1102005.wav"},  {4, true, "voice4:vrl/1112005.wav"},
      {5, true, "voice5:vrl/1102005.wav"},  {1, false, "voice1:vrl/1002005.wav"},
      {4, false, "voice4:vrl/1012005.wav"},
  };
  for (const Case& c : cases) {
    fp.sound.played.clear();
    Show(Phrase(c.from, 2, 5, c.male));
    const std::vector<std::string> expected =
        *c.voice ? std::vector<std::string>{c.voice} : std::vector<std::string>{};
    EXPECT_EQ(fp.sound.played, expected) << c.from << (c.male ? " male" : " female");
  }
}

// Each out-of-range pair still writes the speaker's history line, with an empty phrase, but builds
// no bubble for seat 2.
TEST_F(CannedPhraseTest, AnIndexPastItsListGivesAnEmptyPhraseAndNoBubble) {
  for (auto [list, index] : {std::pair{1, 16}, std::pair{2, 18}, std::pair{3, 0}, std::pair{2, 999}}) {
    Frame f = Phrase(2, list, index);
    EXPECT_EQ(LookUpPhrase(DecodeChat(f)), "") << list << "/" << index;
    Show(f);
    EXPECT_EQ(History().back(), "卡尔说道：  ");
  }
  EXPECT_FALSE(t().chat.bubbles[2].built);
  // Digits above 9 are joined as written and read as one number.
  ChatMsg odd = DecodeChat(Phrase(2, 1, 0));
  odd.clip[6] = 15;  // "0" "0" "15" -> 15
  // Index 15 is the last List1 entry, the same phrase checked at List1 items[15] above.
  EXPECT_EQ(LookUpPhrase(odd), "还几颗");
}

// Effects are off and the user's sex is 0, yet the phrase still plays, after a stop, at full
// volume. The seven clip digits sent are the same ones that name the played file.
TEST_F(CannedPhraseTest, SayingAPhraseSendsItsCodeAndPlaysItAtFullVolumeWhateverTheSwitches) {
  t().sound.effectsOn = false;
  t().table.players[0].sex = 0;
  ChatBox() = "draft";
  ToggleCannedPhrases(t(), 1);
  SendCannedPhrase(t(), 1, 12);
  auto sent = SentChat();
  ASSERT_EQ(sent.size(), 1u);
  const ChatMsg said = DecodeChat(sent[0]);
  EXPECT_EQ(said.canned, 1);
  EXPECT_EQ(said.seatBit, 8);
  EXPECT_EQ(said.addressed, 0);
  const std::array<uint8_t, 7> digits = {1, 0, 1, 1, 0, 1, 2};
  EXPECT_EQ(said.clip, digits);
  EXPECT_EQ(fp.sound.played, (std::vector<std::string>{"stop", "vrl/1011012.wav"}));
  EXPECT_EQ(fp.sound.effectLevel, 0);  // full volume
  EXPECT_EQ(ChatBox(), "");
  EXPECT_FALSE(t().forms["huifu"].visible);
  // The echo from the server shows the line but is not heard again.
  fp.sound.played.clear();
  Show(Phrase(0, 1, 12, false));
  EXPECT_TRUE(fp.sound.played.empty());
  EXPECT_EQ(History().back(), "你说道： 太瘦了 ");
}

// Clicking the Tou widget at position 5 while addressing makes that seat the addressee. Sending
// then ends addressing and empties the chat box.
TEST_F(CannedPhraseTest, APhraseSaidWhileAddressingGoesToThatPlayer) {
  AddressPlayer(t(), 3, false);
  t().input.Mouse(t(), "Table", "Tou", 5, MouseEvent{MouseEvent::Kind::Press, MouseButton::Left});
  EXPECT_EQ(t().chat.lastClickedSeatBit, kBitAt[5]);
  SendCannedPhrase(t(), 2, 0);
  auto sent = SentChat();
  ASSERT_EQ(sent.size(), 1u);
  const ChatMsg said = DecodeChat(sent[0]);
  EXPECT_EQ(said.addressed, 1);
  EXPECT_EQ(said.addresseeBit, kBitAt[5]);
  EXPECT_EQ(said.clickedBit, kBitAt[5]);
  EXPECT_FALSE(t().chat.chatAddressing);
  EXPECT_EQ(ChatBox(), "");
}

TEST_F(CannedPhraseTest, DoubleClickOnAListLineSaysThatPhrase) {
  ToggleCannedPhrases(t(), 2);
  Widget& list = t().forms["huifu"].w("List2");
  EXPECT_TRUE(list.visible);
  EXPECT_FALSE(t().forms["huifu"].w("List1").visible);
  MouseEvent dbl{MouseEvent::Kind::DoubleClick, MouseButton::Left, 5, 3.5 * list.lineHeight};
  t().input.Mouse(t(), "huifu", "List2", 0, dbl);
  auto sent = SentChat();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(DecodeChat(sent[0]).clipList(), 2);
  EXPECT_EQ(DecodeChat(sent[0]).clipIndex(), 3);
  // Below the last line nothing is said.
  dbl.y = 40 * list.lineHeight;
  t().input.Mouse(t(), "huifu", "List2", 0, dbl);
  EXPECT_TRUE(SentChat().size() == 1u);
}

// Moving over word2 shows only its hover picture, and reaching imgLocation restores the normal
// picture and clears the hover flag.
TEST_F(CannedPhraseTest, PhraseButtonsShowHoverPicturesUntilThePointerReachesTheRoomBar) {
  const MouseEvent move{MouseEvent::Kind::Move};
  t().input.Mouse(t(), "Table", "word2", 0, move);
  EXPECT_EQ(t().window.w("word2").picture, t().ui.pictures.phraseHover[1]);
  EXPECT_EQ(t().window.w("word1").picture, t().ui.pictures.phraseNormal[0]);
  t().input.Mouse(t(), "Table", "imgLocation", 0, move);
  EXPECT_EQ(t().window.w("word2").picture, t().ui.pictures.phraseNormal[1]);
  EXPECT_FALSE(t().chat.phraseHover[1]);
}

}  // namespace
}  // namespace vorlan::testing
