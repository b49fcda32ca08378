#include "chat/chat_display.h"

#include "chat/canned_phrases.h"
#include "chat/chat_lines.h"
#include "chat/chat_send.h"
#include "chat/speech_bubble.h"
#include "chat/talk_window.h"
#include "chat/word_filter.h"
#include "protocol/messages.h"
#include "table/handlers.h"
#include "table/seats.h"
#include "transport/pump.h"
#include "ui/model/widget_names.h"

namespace vorlan {
namespace {

constexpr int kTickerChars = 45;
constexpr int16_t kBlinkSteps = 8;

bool IsCanned(const ChatMsg& m) { return m.canned == 1; }

// The sender's screen position; -1 for a notice of the server.
int SenderOf(const Table& t, const ChatMsg& m) {
  const uint8_t bit = m.seatBit & 0x3F;
  return bit == 0 ? -1 : PositionOf(t, bit);
}

}  // namespace

std::string ComposeChatLine(const Table& t, const ChatMsg& m) {
  const std::string phrase = IsCanned(m) ? LookUpPhrase(m) : std::string();
  const std::string& text = IsCanned(m) ? phrase : m.text;
  const int p = SenderOf(t, m);
  if (p < 0) return text;
  const bool addressed = m.addressed == 1;
  // An addressed line carries the prefix its sender's client wrote,
  // "name对name说 ：…". One that does not start with the sender's own name
  // would speak for someone else: it gets the sender's name in front.
  if (addressed && !IsCanned(m) && text.rfind(PlayerName(t, p) + "对", 0) == 0) return text;
  const uint8_t addressee = m.addresseeBit & 0x3F;
  if (addressed && IsCanned(m) && addressee != 0) {
    const int q = PositionOf(t, addressee);
    if (p == 0) return "你对" + PlayerName(t, q) + "说： " + text;
    if (q == 0) return PlayerName(t, p) + "对你说： " + text;
    return PlayerName(t, p) + "对" + PlayerName(t, q) + "说： " + text;
  }
  return p > 0 ? PlayerName(t, p) + "说道： " + text : "你说道： " + text;
}

void ShowChatLine(Table& t, const std::string& line, bool fromPlayer) {
  AddHistoryLine(t, line, fromPlayer);
  PushTicker(t, FirstChars(line, kTickerChars));
}

void ShowChatMessage(Table& t, const Frame& f) {
  const ChatMsg m = DecodeChat(f);
  const int p = SenderOf(t, m);
  if (IsCanned(m) && p >= 0) {
    PlayReceivedClip(t, m, p);
    const std::string phrase = LookUpPhrase(m);
    if (!phrase.empty() && !t.window.minimised) {
      EnsureBubble(t, p);
      showMe(t, p, phrase, kBubblePeak, kBubbleFadeIn, kBubbleFadeOut, kBubbleShowTime);
      t.window.focusWidget = kChatBox;
    }
  }
  std::string line = FilterChatText(t.chat.filterWords, ComposeChatLine(t, m));
  // What a player typed cannot dress up as the server: no controls, no runs
  // of blanks to push text to the start of a history line (the filter can
  // leave blanks side by side too), and continuation lines indented. The
  // server's notices stay exactly as sent.
  if (p >= 0) line = CleanPlayerText(line);
  ShowChatLine(t, line, p >= 0);
  if (p > 0) {
    t.ui.blinkCount = kBlinkSteps;
    ArmJob(t.link, kJobBlink);
  }
}

void OnChat(Table& t, const Frame& f) { ShowChatMessage(t, f); }

}  // namespace vorlan
