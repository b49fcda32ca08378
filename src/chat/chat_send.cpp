/*
 * Sends chat typed in the chat box. A line sent with Enter closes chatSendAllowed and starts the
 * timer; ChatTimerTick reopens it. AddressPlayer writes the "你对name说 ：" prefix and sets
 * chatAddressing. SendTypedChat then replaces the leading "你" with the user's own name and marks
 * the frame as addressed. The text travels through pendingChatText, not through ChatMsg.
 */
#include "chat/chat_send.h"

#include "chat/chat_lines.h"
#include "chat/talk_window.h"
#include "protocol/gbk.h"
#include "protocol/messages.h"
#include "transport/pump.h"
#include "ui/model/widget_names.h"

namespace vorlan {
namespace {

// The full-width colon that ends the addressing prefix.
constexpr const char* kPrefixColon = "：";

std::string WithoutFirstChar(const std::string& text) {
  auto chars = SplitChars(text);
  // The first character's byte length is dropped; "你" is 3 bytes.
  return chars.empty() ? std::string() : text.substr(chars.front().size());
}

}  // namespace

std::string PlayerName(const Table& t, int p) {
  // An empty seat name means the seat is empty, even if a nickname is stored.
  if (p < 0 || p >= kSeats || t.table.seats[p].name.empty()) return "";
  const std::string& nick = t.table.players[p].nickname;
  return nick.empty() ? t.table.seats[p].name : nick;
}

void ChatTimerTick(Table& t) {
  ++t.activity;
  t.timers.chat->SetEnabled(false);
  t.chat.chatSendAllowed = true;
}

void SendTypedChat(Table& t, bool byEnter) {
  Widget& box = t.window.w(kChatBox);
  if (byEnter) {
    // In watching mode, Enter sends nothing and leaves the box as it is.
    if (t.link.args.watchingMode) return;
    if (!t.chat.chatSendAllowed) {
      // During the flood wait, an empty box adds no notice to the history.
      if (!box.caption.empty()) {
        Widget& history = TalkWindow(t).w(kHistoryList);
        history.items.push_back(kFloodNotice);
        box.caption.clear();
        ScrollToLastLine(history);
      }
      return;
    }
    // The gate closes before the send; ChatTimerTick reopens it after kChatFloodMs.
    t.chat.chatSendAllowed = false;
    t.timers.chat->SetEnabled(true);
  }
  // The text goes in when the frame is queued (`pendingChatText`).
  ChatMsg m;
  m.seatBit = t.table.ownSeatBit();
  if (t.chat.chatAddressing) {
    // Addressing with an empty box only cancels the addressing.
    if (box.caption.empty()) {
      t.chat.chatAddressing = false;
      return;
    }
    // "你对bob说 ：…" goes out as "alice对bob说 ：…".
    t.link.pendingChatText = PlayerName(t, 0) + WithoutFirstChar(box.caption);
    // The addressed flag lets receivers keep the prefix, provided it starts with the sender's own
    // name.
    m.addressed = 1;
    t.chat.chatAddressing = false;
  } else {
    t.link.pendingChatText = box.caption;
  }
  // An addressed line never matches the code, because the name has already been put in front.
  if (byEnter && t.link.pendingChatText == kHiddenCode) {
    t.table.autoPlay = false;
    t.table.turnSeconds = 10;
    t.link.pendingChatText = kHiddenCodeLine;
  }
  box.caption.clear();
  Frame f = EncodeChat(m);
  SendFrame(t.link, f);
}

void AddressPlayer(Table& t, int p, bool doubleClick) {
  // Position 0, the user's own avatar, and any out-of-range position are ignored.
  if (p < 1 || p >= kSeats) return;
  t.forms[kIllegalPlayWindow].Hide();
  t.chat.lastClickedSeatBit = t.table.seats[p].seatBit;
  const std::string name = PlayerName(t, p);
  Widget& box = t.window.w(kChatBox);
  if (t.chat.chatAddressing) {
    const std::size_t colon = box.caption.find(kPrefixColon);
    // Re-addressing keeps the text after the first full-width colon, so "你对bob说 ：hi" becomes
    // "你对carol说 ：hi". If the colon was deleted, the whole box is kept as the text.
    const std::string kept =
        colon == std::string::npos ? box.caption : box.caption.substr(colon + std::string(kPrefixColon).size());
    if (!name.empty()) {
      t.chat.chatAddresseeBit = t.table.seats[p].seatBit;
      box.caption = FirstChars("你对" + name + "说 ：" + kept, kChatBoxChars);
    }
  } else if (box.caption.empty() && !name.empty()) {
    t.chat.chatAddresseeBit = t.table.seats[p].seatBit;
    box.caption = FirstChars("你对" + name + "说 ：", kChatBoxChars);
    t.chat.chatAddressing = true;
  }
  if (!doubleClick) t.window.focusWidget = kChatBox;
}

}  // namespace vorlan
