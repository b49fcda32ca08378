#include "sound/effects.h"

#include "app/table.h"

namespace vorlan {
namespace {

void Play(Table& t, const std::string& file) {
  // A device that fails once is not asked for the warning again.
  if (!t.platform.sound.PlayEffect(file, false)) {
    t.sound.alertOn = false;
    return;
  }
  t.platform.sound.SetEffectVolume(kFullVolume);
}

}  // namespace

void PlayTableEffect(Table& t, const std::string& file) {
  if (t.sound.effectsOn) Play(t, file);
}

void PlayCountdownWarning(Table& t) {
  if (t.sound.alertOn) Play(t, kSoundWarning);
}

}  // namespace vorlan
