// The row of main buttons `AnNiu`(0..8) and the hover rules of the table's
// picture buttons.
#pragma once

#include "app/table.h"

namespace vorlan {

inline constexpr int kMainButtons = 9;

// The main buttons, by their index in `AnNiu`.
enum class MainButton {
  SendChat = 0,     // sends the chat box's line
  ChatHistory = 1,  // shows or hides the chat history
  Start = 2,        // ready for the next hand; back to the lobby once the session ended
  SoundSettings = 3,
  Hide = 4,  // the boss key: the table and the lobby go away
  ScoreBoard = 5,
  HeroList = 6,
  InfoPage = 7,  // the game's information page in the browser
  Leave = 8,
};
constexpr int IndexOf(MainButton b) { return static_cast<int>(b); }

// The animation texts of the random seat change.
inline constexpr const char* kShuffleTexts[4] = {"正在随机换座中..", "正在随机换座中...",
                                                  "正在随机换座中....", "正在随机换座中....."};

// The normal and hover pictures of main button i in its current state.
int MainButtonPicture(const Table& t, int i, bool hover);
// Puts every main button's normal picture in place and clears the hovers.
void ShowMainButtons(Table& t);
// A new wait for readiness: button 2 is not pressed and shows the picture
// its state selects.
void ResetStartButton(Table& t);
void MainButtonClick(Table& t, MainButton button);
// The pointer left the buttons (over the bottom bar or the table picture).
void RestoreButtonPictures(Table& t);
// F1: hide the table and let auto-play act for the user.
void BossKey(Table& t);
// Registers the buttons' mouse handlers.
void RegisterMainButtonInput(Table& t);
// One step of the seat-change animation (`TimerShuffle`).
void ShuffleTick(Table& t);

}  // namespace vorlan
