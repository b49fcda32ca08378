// The sound settings window `VosSet` (音效设置): four switches that act at
// once — music, effects, the countdown alert and, in the full layout, the
// table's background — and two buttons that keep or undo what changed.
#pragma once

namespace vorlan {

struct Table;

inline constexpr int kSoundSwitches = 4;
// The switches, by index.
enum SoundSwitch : int { kSwitchMusic = 0, kSwitchEffects, kSwitchAlert, kSwitchBackground };
// Background pictures of the table the background switch swaps between.
inline constexpr int kBackgroundOffPicture = 410;
inline constexpr int kBackgroundOnPicture = 414;

// Main button 3: hides the window, or shows it over the table's bottom-right
// corner.
void ShowSoundSettings(Table& t);
// A click on the check of switch `i`.
void ToggleSwitch(Table& t, int i);
// A click on button `b`: 0 keeps the changes, 1 undoes them.
void CloseSoundSettings(Table& t, int b);
// The mouse on the window's checks and buttons, and dragging it.
void RegisterSoundSettingsInput(Table& t);

}  // namespace vorlan
