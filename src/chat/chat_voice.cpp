#include "chat/chat_voice.h"

#include "app/table.h"
#include "sound/sound_calls.h"

namespace vorlan {

std::string ClipFile(const Table& t, const std::string& digits) {
  return t.sound.files.voiceFolder + digits + ".wav";
}

// The user hears their own phrase once, in the shared voice at full volume,
// whatever the switches say.
void PlayOwnPhrase(Table& t, const std::string& digits) {
  StopEffect(t);
  PlayEffect(t, ClipFile(t, digits), /*loop=*/false);
  SetEffectVolume(t, kFullVolume);
}

void PlayPhraseVoice(Table& t, const std::string& digits, int position) {
  PlayVoice(t, ClipFile(t, digits), position);
}

}  // namespace vorlan
