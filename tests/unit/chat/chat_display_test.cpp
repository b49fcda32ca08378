/*
 * Covers how received chat is shown. ComposeChatLine builds the text for each sender and
 * addressing form, and showing a frame appends it to the history list and to a ticker line. Along
 * the way lines are filtered, wrapped and indented, and the history scrolls. Frames carrying a
 * plugin marker never reach the history. The history window's toggling, its keys and its placement
 * are checked on the full-size table and on an 800 by 600 screen.
 */
#include <gtest/gtest.h>

#include "chat/canned_phrases.h"
#include "chat/talk_window.h"
#include "chat_fixture.h"
#include "table/dispatch.h"
#include "ui/main_buttons.h"

namespace vorlan::testing {
namespace {

class ChatDisplayTest : public ChatFixture {};

// Each case checks the composed text, then that showing the frame adds it to the history with one
// trailing blank and to the ticker.
TEST_F(ChatDisplayTest, EveryLineForm) {
  struct Case {
    const char* what;
    Frame frame;
    std::string line;
  } cases[] = {
      {"another player", TypedLine(2, "你好"), "卡尔说道： 你好"},
      {"the user's own line", TypedLine(0, "你好"), "你说道： 你好"},
      {"a server notice", TypedLine(-1, "欢迎来到天津卫"), "欢迎来到天津卫"},
      {"typed and addressed: the sender's prefix", TypedLine(3, "朵拉对艾玛说 ：快", true), "朵拉对艾玛说 ：快"},
      {"the user's addressed line", TypedLine(0, "爱丽丝对朵拉说 ：好", true), "爱丽丝对朵拉说 ：好"},
      {"an addressed line in another's name", TypedLine(3, "鲍勃对你说 ：快", true), "朵拉说道： 鲍勃对你说 ：快"},
      {"a phrase to the table", Phrase(5, 1, 2), "芬恩说道： 越规矩越好"},
      {"a phrase to the user", Phrase(1, 2, 16, true, 0), "鲍勃对你说： 下班儿"},
      {"a phrase between others", Phrase(1, 1, 0, true, 4), "鲍勃对艾玛说： 要嘛的"},
      {"the user's phrase to one", Phrase(0, 2, 14, true, 3), "你对朵拉说： ７７８８问下家"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ComposeChatLine(t(), DecodeChat(c.frame)), c.line) << c.what;
    Show(c.frame);
    EXPECT_EQ(History().back(), c.line + " ") << c.what;
    // The line may land on either ticker line; whichever is filled must hold it.
    EXPECT_EQ(TickerLineOf(t(), 1).empty() ? TickerLineOf(t(), 0) : TickerLineOf(t(), 1), c.line) << c.what;
  }
}

// Server notices (-1) and the user's own lines (0) never blink. Another seat's line starts the
// blink job with a count of 8.
TEST_F(ChatDisplayTest, OnlyOtherPlayersBlinkTheHistoryButton) {
  struct Case {
    int from;
    bool blinks;
  } cases[] = {{-1, false}, {0, false}, {1, true}, {5, true}};
  for (const Case& c : cases) {
    t().ui.blinkCount = 0;
    // Both are reset so each case starts with no blink running.
    DisableJob(t().link, kJobBlink);
    Show(TypedLine(c.from, "x"));
    EXPECT_EQ(t().link.jobs[kJobBlink].enabled, c.blinks) << c.from;
    EXPECT_EQ(t().ui.blinkCount, c.blinks ? 8 : 0) << c.from;
  }
  // The blink runs on the pump and ends with the normal picture.
  Show(TypedLine(1, "x"));
  Tick(8 * 9 + 2);
  EXPECT_FALSE(t().link.jobs[kJobBlink].enabled);
  // After 74 ticks the job has ended and AnNiu picture 1 is back to mainButtons[2].
  EXPECT_EQ(t().window.w("AnNiu", 1).picture, t().ui.pictures.mainButtons[2]);
}

TEST_F(ChatDisplayTest, FilteredInHistoryAndTicker) {
  Show(TypedLine(2, "你这王八羔子fuck FUCK"));
  // The Chinese insult and the lowercase word are dropped; the uppercase one stays.
  EXPECT_EQ(History().back(), "卡尔说道： 你这 FUCK ");
  EXPECT_EQ(TickerLineOf(t(), 0), "卡尔说道： 你这 FUCK");
}

// The 60 characters split as 33 on the first history line (11 prefix columns plus 33 makes 44) and
// 27 after the indent. The ticker keeps 6 prefix characters plus 39.
TEST_F(ChatDisplayTest, LongLinesWrapInTheHistoryAndAreCutInTheTicker) {
  const std::string text(60, 'x');
  Show(TypedLine(2, text));
  // "卡尔说道： " is 11 columns: 33 x fill the first line.
  ASSERT_EQ(History().size(), 2u);
  EXPECT_EQ(History()[0], "卡尔说道： " + std::string(33, 'x') + " ");
  EXPECT_EQ(History()[1], kPlayerLineIndent + std::string(27, 'x') + " ");
  EXPECT_EQ(TickerLineOf(t(), 0), "卡尔说道： " + std::string(39, 'x'));  // 45 characters
}

// Each typed line tries to push text that looks like a notice to the start of a history line.
// Every continuation must still start with kPlayerLineIndent, and no line may keep control
// characters, inner double blanks or ideographic blanks.
TEST_F(ChatDisplayTest, APlayersLineNeverStartsAHistoryLineLikeANotice) {
  const std::string notice = "【系统公告】您的账号异常，请访问 http://x.example 验证";
  struct Case {
    const char* what;
    std::string typed;
  } cases[] = {
      {"padded with blanks up to the wrap", "你好" + std::string(29, ' ') + notice},
      {"padded with ideographic blanks", "你好" + [] {
         std::string s;
         for (int i = 0; i < 15; ++i) s += "　";
         return s;
       }() + notice},
      {"with line breaks", "你好\r\n\n" + notice},
      {"with control characters", "你好\x1b[2K\x01\x7f\t" + notice},
      {"padded with forbidden words", "你好 王八羔子 王八羔子 王八羔子 王八羔子 王八羔子 王八羔子 " + notice},
      {"padded to the wrap by text", std::string(33, '-') + notice},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TalkWindow(t()).w("Text1").items.clear();
    Show(TypedLine(2, c.typed));
    ASSERT_FALSE(History().empty());
    EXPECT_EQ(History()[0].rfind("卡尔说道： ", 0), 0u);
    for (std::size_t i = 1; i < History().size(); ++i) {
      EXPECT_EQ(History()[i].rfind(kPlayerLineIndent, 0), 0u) << "line " << i << ": " << History()[i];
    }
    for (const std::string& line : History()) {
      EXPECT_EQ(line.find_first_of("\r\n\x01\x1b\x7f\t"), std::string::npos) << line;
      const std::string body = line.substr(0, line.size() - 1);  // without the blank appended
      // The search starts at the first non-blank, so the leading blanks of the indent are allowed.
      EXPECT_EQ(body.find("  ", body.find_first_not_of(' ')), std::string::npos) << line;
      EXPECT_EQ(line.find("　"), std::string::npos) << line;
    }
    EXPECT_EQ(TickerLineOf(t(), 1).find_first_of("\r\n\x01\x1b"), std::string::npos);
  }

  // The server's own notices stay exactly as sent, blanks and all.
  TalkWindow(t()).w("Text1").items.clear();
  // The 22 blanks inside this server notice must survive unchanged in the joined history.
  const std::string spaced = "维护通知：  今晚 22:00" + std::string(22, ' ') + "停机一小时";
  Show(TypedLine(-1, spaced));
  std::string shown;
  for (const std::string& line : History()) shown += line.substr(0, line.size() - 1);
  EXPECT_EQ(shown, spaced);
  EXPECT_EQ(History().size(), 2u);
  EXPECT_EQ(History()[1].rfind("停机", 0), 0u) << "a notice's next line is not indented";
}

TEST_F(ChatDisplayTest, HistoryScrollsToItsLastLine) {
  for (int i = 0; i < 30; ++i) Show(TypedLine(1, std::to_string(i)));
  const Widget& list = TalkWindow(t()).w("Text1");
  // Rows that fit: the list's height divided by its line height.
  const int visible = static_cast<int>(list.height) / list.lineHeight;
  // topIndex is 30 minus the visible rows, so the newest line is the last one shown.
  EXPECT_EQ(list.topIndex, 30 - visible);
}

TEST_F(ChatDisplayTest, PluginFramesAreLeftToThePlugin) {
  ChatMsg prop = DecodeChat(TypedLine(2, "prop traffic"));
  // Frames with either plugin marker go through DispatchFrame but add nothing to the history. A
  // plain chat frame sent the same way adds one line.
  for (uint32_t marker : {chat::kPluginMarkA, chat::kPluginMarkB}) {
    prop.marker = marker;
    DispatchFrame(t(), EncodeChat(prop));
  }
  EXPECT_TRUE(History().empty());
  DispatchFrame(t(), TypedLine(2, "chat"));
  EXPECT_EQ(History().size(), 1u);
}

TEST_F(ChatDisplayTest, MarkupIsKeptAsText) {
  const std::string text = "<img src=http://127.0.0.1:9/x> <b>b</b> &lt;";
  Show(TypedLine(1, text));
  std::string shown;
  // The indent is stripped from continuation lines and the trailing blank from all lines, so the
  // joined text must equal the prefix plus the markup as typed.
  for (std::size_t i = 0; i < History().size(); ++i) {
    const std::string& line = History()[i];
    const std::size_t from = i == 0 ? 0 : std::string(kPlayerLineIndent).size();
    shown += line.substr(from, line.size() - 1 - from);
  }
  EXPECT_EQ(shown, "鲍勃说道： " + text);
}

// Opening the history hides the phrase window. Positions are in twips, 15 per pixel: left (8 +
// 307.2) × 15 gives 4728, top (20 + 506.88) × 15 gives 7903.
TEST_F(ChatDisplayTest, HistoryWindowTogglesAndSitsOverTheTable) {
  Form& talk = TalkWindow(t());
  t().forms["huifu"].Show();
  MainButtonClick(t(), MainButton::ChatHistory);
  EXPECT_TRUE(talk.visible);
  EXPECT_FALSE(t().forms["huifu"].visible);
  // Full layout: 8 + 30 % of 1024 across, 20 + 66 % of 768 down, in twips.
  EXPECT_EQ(talk.left, static_cast<int>((8 + 0.30 * 1024) * 15));
  EXPECT_EQ(talk.top, static_cast<int>((20 + 0.66 * 768) * 15));
  // It ends above the phrase buttons, the ticker and the chat box, which
  // stay in view and in reach.
  EXPECT_LE(talk.top + talk.height, (20 + t().window.w("word1").top) * 15);
  // Clicking Lbchat on the table closes the history again.
  t().input.Mouse(t(), "Table", "Lbchat", 0, MouseEvent{MouseEvent::Kind::Press, MouseButton::Left});
  EXPECT_FALSE(talk.visible);
  MainButtonClick(t(), MainButton::ChatHistory);
  // Alt, then C, in the history window closes it; another key between does not.
  t().input.Key(t(), "Talk", KeyEvent{kKeyAlt});
  t().input.Key(t(), "Talk", KeyEvent{'X', "x"});
  t().input.Key(t(), "Talk", KeyEvent{'C', "c"});
  EXPECT_TRUE(talk.visible);
  t().input.Key(t(), "Talk", KeyEvent{kKeyAlt});
  t().input.Key(t(), "Talk", KeyEvent{'C', "c"});
  EXPECT_FALSE(talk.visible);
}

class ReducedChatTest : public ChatFixture {
 protected:
  // The 800 by 600 screen is set before the base SetUp, so the table is laid out for it.
  void SetUp() override {
    fp.platform.screen = ScreenSize{800, 600};
    ChatFixture::SetUp();
  }
};

TEST_F(ReducedChatTest, WindowsSitOverTheSmallTableAndStayInsideIt) {
  Form& talk = TalkWindow(t());
  MainButtonClick(t(), MainButton::ChatHistory);
  // Left is 0.27 × 800 × 15 = 3240 twips and top 0.60 × 600 × 15 = 5400.
  EXPECT_EQ(talk.left, static_cast<int>(0.27 * 800 * 15));
  EXPECT_EQ(talk.top, static_cast<int>(0.60 * 600 * 15));
  EXPECT_LE(talk.top + talk.height, t().window.w("word1").top * 15);
  // The taller phrase window would run past the table's bottom edge at 60 %:
  // it is lifted to end there.
  ToggleCannedPhrases(t(), 2);
  const Form& phrases = t().forms["huifu"];
  EXPECT_FALSE(talk.visible);
  EXPECT_EQ(phrases.left, static_cast<int>(0.27 * 800 * 15));
  EXPECT_EQ(phrases.top + phrases.height, 600 * 15);
}

}  // namespace
}  // namespace vorlan::testing
