/*
 * Wraps the platform sound device and keeps SoundState's flags in step with it. PlayEffect records
 * whether the shared voice holds a sound, and StopEffect and SetEffectVolume act only when it
 * does. A failed play clears alertOn.
 */
#include "sound/sound_calls.h"

#include "app/table.h"

namespace vorlan {

void InitSound(Table& t) {
  t.sound.opened = true;
  t.sound.musicOn = t.sound.effectsOn = t.sound.alertOn = true;
  // Without an output the tune below fails as well and clears the flag
  // again; the table then plays silently.
  if (!t.platform.sound.Open()) t.sound.alertOn = false;
  StopEffect(t);
  PlayTune(t);
}

void CloseSound(Table& t) {
  if (t.sound.alertOn) StopEffect(t);
}

void PlayEffect(Table& t, const std::string& file, bool loop) {
  const bool ok = t.platform.sound.PlayEffect(file, loop);
  t.sound.effectLoaded = ok;
  if (!ok) t.sound.alertOn = false;
}

void StopEffect(Table& t) {
  if (t.sound.effectLoaded) t.platform.sound.StopEffect();
}

void SetEffectVolume(Table& t, int volume) {
  if (!t.sound.effectLoaded || volume < 0 || volume > kFullVolume) return;
  // Shifts 0..3000 down to -3000..0: for example, 3000 gives 0, full volume, and 1000 gives -2000.
  t.platform.sound.SetEffectLevel(volume - kFullVolume);
}

void PlayVoice(Table& t, const std::string& file, int position) {
  if (position < 0 || position >= kSoundPositions) return;
  t.platform.sound.PlayVoice(file, position);
}

void PlayTune(Table& t) {
  PlayEffect(t, t.sound.files.tune, true);
  SetEffectVolume(t, kFullVolume);
}

}  // namespace vorlan
