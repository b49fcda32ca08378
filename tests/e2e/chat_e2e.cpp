// Chat between the real client (offscreen) and vorlan-server with bots: a
// typed line goes out in GBK and comes back, markup stays text, and a bot's
// canned phrase is heard and seen at that bot's place.
#include <gtest/gtest.h>

#include <set>

#include "chat/canned_phrases.h"
#include "harness.h"
#include "protocol/gbk.h"
#include "protocol/messages.h"

namespace vorlan::e2e {
namespace {

class ChatE2e : public ServerTableTest {
 protected:
  // Waits until `probe` holds, asking every 50 ms.
  bool WaitFor(const std::function<bool()>& probe, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
      if (probe()) return true;
      std::this_thread::sleep_for(50ms);
    }
    return probe();
  }
  std::string History() { return control->Ask("lines Talk Text1 0"); }
  bool Seated() {
    auto s = control->State();
    return s && s->own != 0;
  }
  void Say(const std::string& text) {
    ASSERT_EQ(control->Ask("type Table Chat " + text), "ok");
    ASSERT_EQ(control->Ask("caption Table Chat 0"), text);
    ASSERT_EQ(control->Ask("key Table 13"), "ok");
  }
};

TEST_F(ChatE2e, TypedLineGoesOutInGbkAndComesBackAsTheUsersOwn) {
  Start({"--bot-delay-ms", "300", "--bot-phrase-odds", "1000"});
  ASSERT_TRUE(WaitFor([&] { return Seated(); }, 15s)) << ReadFile(base + "/client.err");
  const std::string text = "你好，大家 hello!";
  Say(text);
  EXPECT_EQ(control->Ask("caption Table Chat 0"), "");
  ASSERT_TRUE(WaitFor([&] { return History().find("你说道： " + text + " ") != std::string::npos; }, 10s))
      << History();
  EXPECT_EQ(control->Ask("lines Table Sysmsg 1").empty() ? control->Ask("lines Table Sysmsg 0")
                                                          : control->Ask("lines Table Sysmsg 1"),
            "你说道： " + text);
  // On the wire: the text's GBK bytes from byte 16, zeros after them.
  const std::string gbk = Utf8ToGbk(text);
  bool seen = false;
  for (const Relay::Seen& s : relay->Frames()) {
    if (s.toClient || !IsType(s.frame, MsgType::Chat)) continue;
    seen = true;
    EXPECT_EQ(DecodeChat(s.frame).canned, 0);
    EXPECT_EQ(std::string(s.frame.begin() + 16, s.frame.begin() + 16 + gbk.size()), gbk);
    for (std::size_t i = 16 + gbk.size(); i < kFrameSize; ++i) ASSERT_EQ(s.frame[i], 0) << i;
  }
  EXPECT_TRUE(seen);
}

TEST_F(ChatE2e, MarkupInAChatLineIsShownAsTextAndLoadsNothing) {
  ScriptedServer listener;  // a web server the markup points at
  Start({"--bot-delay-ms", "300", "--bot-phrase-odds", "1000"});
  ASSERT_TRUE(WaitFor([&] { return Seated(); }, 15s));
  ASSERT_EQ(control->Ask("click Lbchat 0 left"), "ok");  // the history window is drawn
  const std::string text = "<img src=http://127.0.0.1:" + std::to_string(listener.port()) + "/x> <b>b</b> &lt;";
  Say(text);
  ASSERT_TRUE(WaitFor([&] { return History().find("<b>b</b> &lt;") != std::string::npos; }, 10s)) << History();
  EXPECT_EQ(control->Ask("visible Talk"), "1");
  // A player's line goes on indented; the blank after each line is the list's.
  std::string shown;
  for (const std::string& line : Split(History(), '\t')) {
    const std::size_t from = line.rfind("    ", 0) == 0 ? 4 : 0;
    shown += line.substr(from, line.size() - 1 - from);
  }
  EXPECT_NE(shown.find("你说道： " + text), std::string::npos) << shown;
  EXPECT_FALSE(listener.Accept(1500)) << "the client fetched the markup's picture";
}

TEST_F(ChatE2e, BotPhraseShowsABubbleAndPlaysTheClipAtThatBotsPlace) {
  Start({"--bot-delay-ms", "1200", "--bot-phrase-odds", "1", "--ready-seconds", "1", "--turn-seconds", "30"});
  ASSERT_TRUE(WaitFor([&] { return Seated(); }, 15s));
  ASSERT_EQ(control->Ask("click AnNiu 2 left"), "ok");
  const int own = SeatOf(static_cast<uint8_t>(control->State()->own));
  // Every (position, clip, phrase) the client should have made of the bots' phrases so far.
  struct Heard {
    int position;
    std::string file, phrase;
  };
  auto expected = [&] {
    std::vector<Heard> out;
    for (const Relay::Seen& s : relay->Frames()) {
      if (!s.toClient || !IsType(s.frame, MsgType::Chat)) continue;
      const ChatMsg said = DecodeChat(s.frame);
      if (said.canned != 1) continue;
      const int p = (SeatOf(said.seatBit) - own + 6) % 6;
      std::string digits;
      for (uint8_t d : said.clip) digits += std::to_string(d);
      if (p % 2 == 1) digits[2] = '0';
      out.push_back({p, std::to_string(p) + " vrl/" + digits + ".wav", LookUpPhrase(said)});
    }
    return out;
  };
  std::string voice;
  ASSERT_TRUE(WaitFor([&] {
    auto s = control->State();
    if (s && s->canAct && s->turnOpen) control->Ask("click Operation 2 left");  // pass, keep the hand going
    voice = control->Ask("voice");
    return voice != "-";
  }, 60s)) << ReadFile(base + "/server.err");
  // The voice played belongs to a phrase the server sent, at its sender's place.
  const auto heard = expected();
  auto match = std::find_if(heard.begin(), heard.end(), [&](const Heard& h) { return h.file == voice; });
  ASSERT_NE(match, heard.end()) << voice;
  EXPECT_NE(match->position, 0);
  // That position's bubble is on screen with a phrase that position said.
  const int p = match->position;
  auto window = Split(control->Ask("window speak" + std::to_string(p)), ' ');
  ASSERT_EQ(window.size(), 7u);
  EXPECT_EQ(window[0], "1");
  EXPECT_GE(std::stoi(window[1]), 0);
  EXPECT_GT(std::stoi(window[6]), 0) << "the bubble is cut to its picture";
  const std::string label = control->Ask("caption speak" + std::to_string(p) + " labPhrase 0");
  std::set<std::string> said;
  for (const Heard& h : expected()) {
    if (h.position == p) said.insert(h.phrase);
  }
  EXPECT_TRUE(said.count(label)) << label;
  EXPECT_NE(History().find("说道： " + label), std::string::npos);
}

}  // namespace
}  // namespace vorlan::e2e
