#include "play/effects.h"

#include "app/table.h"

namespace vorlan {
namespace {

void Play(Table& t, const std::string& file) {
  // A device that fails once is not asked for the warning again.
  if (!t.platform.sound.PlayEffect(file, false)) {
    t.alertOn = false;
    return;
  }
  t.platform.sound.SetEffectVolume(kFullVolume);
}

}  // namespace

void PlayTableEffect(Table& t, const std::string& file) {
  if (t.effectsOn) Play(t, file);
}

void PlayCountdownWarning(Table& t) {
  if (t.alertOn) Play(t, kSoundWarning);
}

}  // namespace vorlan
