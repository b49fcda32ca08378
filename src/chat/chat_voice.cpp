#include "chat/chat_voice.h"

#include "app/table.h"
#include "sound/effects.h"

namespace vorlan {

std::string ClipFile(const std::string& digits) { return "vrl/" + digits + ".wav"; }

void PlayOwnPhrase(Table& t, const std::string& digits) {
  SoundDevice& sound = t.platform.sound;
  sound.StopEffect();
  sound.PlayEffect(ClipFile(digits), /*loop=*/false);
  sound.SetEffectVolume(kFullVolume);
}

void PlayPhraseVoice(Table& t, const std::string& digits, int position) {
  t.platform.sound.PlayVoice(ClipFile(digits), position);
}

}  // namespace vorlan
