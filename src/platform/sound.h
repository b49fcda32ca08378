// The sound device: one shared effect voice, in which each new sound replaces
// the one before, and six phrase voices, one per screen position. Files are
// named relative to the common sound folder ("pk/sys020.wav"); a file that is
// missing or unreadable plays nothing and is not an error.
#pragma once

#include <string>

namespace vorlan {

class SoundDevice {
 public:
  virtual ~SoundDevice() = default;
  // Plays `file` in the shared effect voice, once or looping. False only when
  // the device itself failed (the caller then stops asking for alerts).
  virtual bool PlayEffect(const std::string& file, bool loop) = 0;
  // Stops the shared voice and rewinds it.
  virtual void StopEffect() = 0;
  // 0..3000, 3000 being full volume and 0 being -30 dB; other values are
  // ignored.
  virtual void SetEffectVolume(int volume) = 0;
  // Plays `file` once in the voice of screen position 0..5; other positions
  // play nothing.
  virtual void PlayVoice(const std::string& file, int position) = 0;
};

}  // namespace vorlan
