// The game's sound effects, played through the shared effect voice while
// effects are switched on; the countdown warning while alerts are.
#pragma once

#include <string>

namespace vorlan {

struct Table;

// Files under the common sound folder.
inline constexpr const char* kSoundRaise = "pk/sys020.wav";
inline constexpr const char* kSoundLower = "pk/sys030.wav";
inline constexpr const char* kSoundOtherPlay = "pk/sys070.wav";
inline constexpr const char* kSoundPass = "pk/sys080.wav";
inline constexpr const char* kSoundHint = "pk/sys110.wav";
inline constexpr const char* kSoundDeal = "voices/sys010.wav";
inline constexpr const char* kSoundSettled = "pk/sys150.wav";
inline constexpr const char* kSoundSettledLost = "pk/sys121.wav";

// Plays `file` once at full volume when effects are on.
void PlayTableEffect(Table& t, const std::string& file);
// The countdown warning, once at full volume, when alerts are on.
void PlayCountdownWarning(Table& t);
// The hand's settlement: a falling chime when the user lost the hand, the
// rising one when it was won or drawn.
void PlayHandSettled(Table& t, bool userLost);

}  // namespace vorlan
