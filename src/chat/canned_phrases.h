// The 34 canned phrases: the window `huifu` with its two lists, saying a
// phrase, and hearing and reading one that arrives.
#pragma once

#include <array>
#include <string>

#include "app/table.h"
#include "protocol/messages.h"

namespace vorlan {

inline constexpr std::array<const char*, 16> kPhraseList1 = {
    "要嘛的", "规矩",   "越规矩越好", "漂亮的",     "大漂亮",       "严了吗",
    "严了",   "还没严了", "来个桥",     "杠旗没打了", "高架桥",       "有点瘦",
    "太瘦了", "二道送一张", "没领导了吗？", "还几颗"};
inline constexpr std::array<const char*, 18> kPhraseList2 = {
    "给我卷里",     "你别相面了",   "哥们儿看画啦", "打牌不是看画", "还会出吗？",
    "介是嘛路",     "上一张",       "严一张",       "一把儿童牌",   "满手电话号码",
    "别进了",       "打你硬风",     "有贡给你踢脚", "出你的扑克",   "７７８８问下家",
    "砸对门也不死人", "下班儿",     "江湖险恶我先撤"};

// The window, built and filled on first use.
Form& PhraseWindow(Table& t);
// `word1` (list 1) and `word2` (list 2): hides the history window and shows
// or hides the phrase window with the requested list.
void ToggleCannedPhrases(Table& t, int list);
// Says phrase `index` of `list` (the line double-clicked).
void SendCannedPhrase(Table& t, int list, int index);
// The seven digits a listener at screen position `position` plays for a
// received phrase; "" for the user's own phrase (heard when it was sent).
std::string ReceivedClipCode(const ChatMsg& m, int position);
// Plays a received phrase from screen position `position`.
void PlayReceivedClip(Table& t, const ChatMsg& m, int position);
// The phrase a chat message names; "" for an unknown list or an index past its end.
std::string LookUpPhrase(const ChatMsg& m);
// The pointer moved over `word1` (0) or `word2` (1), or away from them.
void HoverPhraseButton(Table& t, int button);
void RestorePhraseButtons(Table& t);

}  // namespace vorlan
