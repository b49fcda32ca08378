// The canned phrases' voice clips, "vrl/<seven digits>.wav" under the common
// sound folder, played through the sound subsystem like every other sound.
#pragma once

#include <string>

namespace vorlan {

struct Table;

// The clip file of a seven-digit code.
std::string ClipFile(const Table& t, const std::string& digits);
// The speaker hears their own phrase once, in the shared effect voice at
// full volume, whatever the sound switches say.
void PlayOwnPhrase(Table& t, const std::string& digits);
// Another player's phrase, in the voice of their screen position.
void PlayPhraseVoice(Table& t, const std::string& digits, int position);

}  // namespace vorlan
