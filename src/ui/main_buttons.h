// The row of main buttons `AnNiu`(0..8) and the hover rules of the table's
// picture buttons.
#pragma once

#include "app/table.h"

namespace vorlan {

inline constexpr int kMainButtons = 9;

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
void MainButtonClick(Table& t, int i);
// The pointer left the buttons (over the bottom bar or the table picture).
void RestoreButtonPictures(Table& t);
// F1: hide the table and let auto-play act for the user.
void BossKey(Table& t);
// Registers the buttons' mouse handlers.
void RegisterMainButtonInput(Table& t);
// One step of the seat-change animation (`TimerShuffle`).
void ShuffleTick(Table& t);

}  // namespace vorlan
