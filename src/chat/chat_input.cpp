/*
 * Sets up chat for the table and connects its input. SetUpChat creates the flood timer only on its
 * first call and leaves it disabled. It then resets the chat state, loads the word list, limits
 * the chat box, builds the history and phrase windows, and registers the key, text and mouse
 * routes. RegisterPhraseInput adds the phrase buttons, the room plate's hover reset and the two
 * phrase lists.
 */
#include "chat/chat_input.h"

#include "chat/canned_phrases.h"
#include "chat/chat_lines.h"
#include "chat/chat_send.h"
#include "chat/talk_window.h"
#include "chat/word_filter.h"
#include "platform/paths.h"
#include "ui/model/widget_names.h"
#include "ui/pictures.h"

namespace vorlan {
namespace {

bool LeftPress(const MouseEvent& e) {
  return e.kind == MouseEvent::Kind::Press && e.button == MouseButton::Left;
}

// The line of a list under the pointer; -1 past its last line.
int LineAt(const Widget& list, const MouseEvent& e) {
  const int height = list.lineHeight > 0 ? list.lineHeight : static_cast<int>(list.height);
  if (height <= 0 || e.y < 0) return -1;
  const int line = list.topIndex + static_cast<int>(e.y) / height;
  return line < static_cast<int>(list.items.size()) ? line : -1;
}

void OnChatBoxKey(Table& t, const KeyEvent& e) {
  if (e.widget != kChatBox) return;
  // Every key press in the chat box keeps the history from growing past its limit.
  Widget& history = TalkWindow(t).w(kHistoryList);
  // The history is emptied all at once rather than trimmed. Once it holds 101 lines, the next key
  // press in the chat box clears it and scrolls it back to the top.
  if (history.items.size() > kHistoryLimit) {
    history.items.clear();
    history.topIndex = 0;
  }
  // Only Enter sends, and an Enter send is subject to the flood limit and the hidden code.
  if (e.key == kKeyEnter) SendTypedChat(t, /*byEnter=*/true);
}

void RegisterPhraseInput(Table& t) {
  InputRoutes& in = t.input;
  // Both buttons share one handler. The captured index 0 or 1 picks the hover picture and becomes
  // phrase list 1 or 2.
  for (int button : {0, 1}) {
    in.OnMouse(kTableWindow, button == 0 ? kPhraseButton1 : kPhraseButton2,
               [button](Table& t, int, const MouseEvent& e) {
                 if (e.kind == MouseEvent::Kind::Move) HoverPhraseButton(t, button);
                 if (LeftPress(e)) ToggleCannedPhrases(t, button + 1);
               });
  }
  // A pointer move over the room plate counts as leaving the phrase buttons and the prop bank, so
  // their hover pictures are undone.
  in.AlsoOnMouse(kTableWindow, kRoomPlate, [](Table& t, int, const MouseEvent& e) {
    if (e.kind != MouseEvent::Kind::Move) return;
    RestorePhraseButtons(t);
    // The bank picture is reloaded only after a hover, so ordinary moves over the plate do not
    // reload it each time.
    if (t.ui.bankHovered) {
      LoadResourcePicture(t, t.window.w(kPropBank), kBankPicture);
      t.ui.bankHovered = false;
    }
  });
  for (int list : {1, 2}) {
    in.OnMouse(kPhraseWindow, list == 1 ? kPhraseListBox1 : kPhraseListBox2,
               [list](Table& t, int, const MouseEvent& e) {
                 Widget& w = PhraseWindow(t).w(list == 1 ? kPhraseListBox1 : kPhraseListBox2);
                 const int line = LineAt(w, e);
                 // A click below the last line leaves the selection as it was.
                 if (line < 0) return;
                 if (e.kind == MouseEvent::Kind::Press) w.selected = line;
                 // A double click sends the line under the pointer; a press only selects it.
                 if (e.kind == MouseEvent::Kind::DoubleClick) SendCannedPhrase(t, list, line);
               });
  }
}

}  // namespace

void SetUpChat(Table& t) {
  // Later calls reuse this timer. Its callback holds the Table by reference, so the Table must
  // outlive the timer.
  if (!t.timers.chat) t.timers.chat = t.platform.loop.CreateTimer(kChatFloodMs, [&t] { ChatTimerTick(t); });
  t.timers.chat->SetEnabled(false);
  // The state is reset before the word list is loaded, because the reset would otherwise discard
  // the list.
  t.chat = ChatState{};
  t.chat.filterWords = LoadWordList(DataDir() + "/" + kWordListFile);
  t.window.w(kChatBox).maxLength = kChatBoxChars;
  Widget& history = t.window.w(kChatHistoryButton);
  history.kind = WidgetKind::Label;
  history.caption = "聊\n天";  // the label is narrow: one character a line
  history.tooltip = "聊天记录";
  // Both windows are built now so that later handlers find their widgets.
  TalkWindow(t);
  PhraseWindow(t);

  InputRoutes& in = t.input;
  in.OnKey(kTableWindow, OnChatBoxKey);
  in.OnKey(kTalkWindow, TalkWindowKey);
  in.OnText(kTableWindow, kChatBox, [](Table& t, const std::string& text) {
    // The typed text is cut to 100 characters, counted as whole UTF-8 characters rather than
    // bytes.
    t.window.w(kChatBox).caption = FirstChars(text, kChatBoxChars);
  });
  in.OnMouse(kTableWindow, kChatHistoryButton, [](Table& t, int, const MouseEvent& e) {
    if (LeftPress(e)) ToggleTalkWindow(t);
  });
  in.OnMouse(kTalkWindow, kTalkClose, [](Table& t, int, const MouseEvent& e) {
    if (LeftPress(e)) t.forms[kTalkWindow].Hide();
  });
  in.AlsoOnMouse(kTableWindow, kPortrait, [](Table& t, int p, const MouseEvent& e) {
    // A single click moves focus to the chat box; a double click addresses the player but leaves
    // focus where it is.
    if (LeftPress(e)) AddressPlayer(t, p, /*doubleClick=*/false);
    if (e.kind == MouseEvent::Kind::DoubleClick) AddressPlayer(t, p, /*doubleClick=*/true);
  });
  RegisterPhraseInput(t);
}

}  // namespace vorlan
