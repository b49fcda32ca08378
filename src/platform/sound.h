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
  // Prepares the device for the table. False when the system has no audio
  // output to play into.
  virtual bool Open() = 0;
  // Plays `file` in the shared effect voice, once or looping. False only when
  // the device itself failed (the caller then stops asking for alerts).
  virtual bool PlayEffect(const std::string& file, bool loop) = 0;
  // Stops the shared voice and rewinds it.
  virtual void StopEffect() = 0;
  // The level of the sound in the shared voice, in hundredths of a decibel
  // below full: 0 is full, -3000 is -30 dB. Values outside that range are
  // ignored.
  virtual void SetEffectLevel(int hundredthsDb) = 0;
  // Plays `file` once in the voice of screen position 0..5; other positions
  // play nothing.
  virtual void PlayVoice(const std::string& file, int position) = 0;
};

}  // namespace vorlan
