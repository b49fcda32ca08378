/*
 * Runs the canned-phrase chat. PhraseWindow builds the phrase window and its two lists once, and
 * ToggleCannedPhrases shows it over the table with one list. A double-click calls
 * SendCannedPhrase, which sends a chat frame that names the phrase by clip digits, plays the
 * user's own voice and closes the window. On arrival, ReceivedClipCode and PlayReceivedClip pick
 * the clip for the speaker's screen position, and LookUpPhrase turns the digits back into text.
 * The two phrase buttons swap between hover and normal pictures, and chat state records which one
 * is lit, so a picture loads only on a change.
 */
#include "chat/canned_phrases.h"

#include "chat/chat_voice.h"
#include "chat/talk_window.h"
#include "protocol/messages.h"
#include "transport/pump.h"
#include "ui/model/widget_names.h"
#include "ui/pictures.h"
#include "ui/satellite_window.h"

namespace vorlan {
namespace {

constexpr int kBackground = 450;
constexpr int kWidth = 150, kHeight = 298;
constexpr int kLineHeight = 14;

const char* ListName(int list) { return list == 1 ? kPhraseListBox1 : kPhraseListBox2; }

std::string DigitsOf(const std::array<uint8_t, chat::kClipLen>& clip) {
  std::string digits;
  for (uint8_t d : clip) digits += std::to_string(d);
  return digits;
}

}  // namespace

Form& PhraseWindow(Table& t) {
  Form& f = t.forms[kPhraseWindow];
  // An empty caption marks a form not yet built; SetUpSatelliteFrame gives it one, so the lists
  // are filled only on the first call.
  if (f.caption.empty()) {
    SetUpSatelliteFrame(f, "常用语", kBackground, kWidth, kHeight);
    for (int list : {1, 2}) {
      Widget& w = f.w(ListName(list));
      // Both lists take the same place, and ToggleCannedPhrases shows just one of them.
      PlaceWidget(w, WidgetKind::List, 8, 36, kWidth - 16, 18 * kLineHeight);
      w.lineHeight = kLineHeight;
      w.color = Color{30, 30, 30};
      w.transparent = false;
    }
    for (const char* phrase : kPhraseList1) f.w(kPhraseListBox1).items.push_back(phrase);
    for (const char* phrase : kPhraseList2) f.w(kPhraseListBox2).items.push_back(phrase);
  }
  return f;
}

void ToggleCannedPhrases(Table& t, int list) {
  // The history window is hidden before the phrase window opens, so the two are not shown
  // together.
  t.forms[kTalkWindow].Hide();
  Form& f = PhraseWindow(t);
  if (f.visible) {
    f.Hide();
    return;
  }
  PlaceOverTable(t, f);
  f.w(kPhraseListBox1).visible = list == 1;
  f.w(kPhraseListBox2).visible = list != 1;
  f.topmost = true;
  f.Show();
}

void SendCannedPhrase(Table& t, int list, int index) {
  const int size = list == 1 ? static_cast<int>(kPhraseList1.size()) : static_cast<int>(kPhraseList2.size());
  // The size is list 2's for any list other than 1, and the list check then rejects lists other
  // than 1 and 2. An index of 16 passes only for list 2, which has 18 phrases.
  if ((list != 1 && list != 2) || index < 0 || index >= size) return;
  ChatMsg m;
  m.addressed = t.chat.chatAddressing ? 1 : 0;
  if (t.chat.chatAddressing) m.addresseeBit = t.chat.chatAddresseeBit;
  // Addressing is one-shot: it applies to this message and is cleared whether or not it was set.
  t.chat.chatAddressing = false;
  m.canned = 1;
  m.seatBit = t.table.ownSeatBit();
  m.clickedBit = t.chat.lastClickedSeatBit;
  // The digits come from the user's own sex (players[0]), the list and the index.
  m.clip = ClipDigits(t.table.players[0].sex != 0, list, index);
  Frame f = EncodeChat(m);
  SendFrame(t.link, f);
  // The user hears their own phrase here, from the sent digits, because ReceivedClipCode gives
  // nothing for position 0.
  PlayOwnPhrase(t, DigitsOf(m.clip));
  t.window.w(kChatBox).caption.clear();
  t.forms[kPhraseWindow].Hide();
  t.window.focusWidget = kChatBox;
}

std::string ReceivedClipCode(const ChatMsg& m, int position) {
  // Position 0 is the user's own seat, and positions outside 1..kSeats-1 get no clip.
  if (position <= 0 || position >= kSeats) return "";
  std::string digits = DigitsOf(m.clip);
  // Listeners at odd screen positions hear the clip with its third digit forced to '0'.
  if (position % 2 == 1) digits[2] = '0';
  return digits;
}

void PlayReceivedClip(Table& t, const ChatMsg& m, int position) {
  const std::string digits = ReceivedClipCode(m, position);
  if (!digits.empty()) PlayPhraseVoice(t, digits, position);
}

std::string LookUpPhrase(const ChatMsg& m) {
  // The index's three digits joined as written: a "digit" above 9 adds its
  // own digits.
  std::string joined;
  for (std::size_t i = chat::kClipIndex - chat::kClip; i < chat::kClipLen; ++i) joined += std::to_string(m.clip[i]);
  // The digits 0, 1, 5 join to "015" and read as 15.
  const unsigned long index = std::stoul(joined);  // at most nine digits
  const int list = m.clipList();
  if (list == 1 && index < kPhraseList1.size()) return kPhraseList1[index];
  if (list == 2 && index < kPhraseList2.size()) return kPhraseList2[index];
  return "";
}

void HoverPhraseButton(Table& t, int button) {
  // Only buttons 0 and 1 exist, and a button already lit is not reloaded, so repeated moves over
  // it do nothing.
  if (button < 0 || button > 1 || t.chat.phraseHover[button]) return;
  t.chat.phraseHover[button] = true;
  LoadResourcePicture(t, t.window.w(button == 0 ? kPhraseButton1 : kPhraseButton2),
                      t.ui.pictures.phraseHover[button]);
}

void RestorePhraseButtons(Table& t) {
  for (int button : {0, 1}) {
    // Only buttons marked lit are reloaded with their normal picture and unmarked.
    if (!t.chat.phraseHover[button]) continue;
    t.chat.phraseHover[button] = false;
    LoadResourcePicture(t, t.window.w(button == 0 ? kPhraseButton1 : kPhraseButton2),
                        t.ui.pictures.phraseNormal[button]);
  }
}

}  // namespace vorlan
