/*
 * Plays one-shot effects in the shared voice, gated by the effects switch, or by the alert switch
 * for the countdown warning.
 */
#include "sound/effects.h"

#include "app/table.h"
#include "sound/sound_calls.h"

namespace vorlan {
namespace {

void PlayOnce(Table& t, const std::string& file) {
  PlayEffect(t, file, false);
  // Set after playing, because the volume only takes once PlayEffect has marked the voice as
  // holding a sound.
  SetEffectVolume(t, kFullVolume);
}

}  // namespace

void PlayTableEffect(Table& t, const std::string& file) {
  if (t.sound.effectsOn) PlayOnce(t, file);
}

void PlayCountdownWarning(Table& t) {
  if (t.sound.alertOn) PlayOnce(t, t.sound.files.warning);
}

void PlayHandSettled(Table& t, bool userLost) {
  PlayTableEffect(t, userLost ? kSoundSettledLost : kSoundSettled);
}

}  // namespace vorlan
