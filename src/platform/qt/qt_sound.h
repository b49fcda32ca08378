// Sound on Qt Multimedia, files from <program folder>/../common/. The shared
// effect voice is whichever effect played last: starting another stops it,
// so a card click ends the tune. Each screen position has its own phrase
// voice, so phrases from different seats sound together.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>

#include "platform/sound.h"

class QSoundEffect;
class QString;

namespace vorlan::qt {

class QtSound : public SoundDevice {
 public:
  explicit QtSound(std::string commonDir);
  ~QtSound() override;

  bool Open() override { return HasOutputDevice(); }
  bool PlayEffect(const std::string& file, bool loop) override;
  void StopEffect() override;
  void SetEffectLevel(int hundredthsDb) override;
  void PlayVoice(const std::string& file, int position) override;

  // Whether the system offers an audio output at all. Without one Qt plays
  // into nothing and reports "playing" forever, so this is what a failed
  // device means here.
  static bool HasOutputDevice();
  // Qt's PulseAudio backend warns on stderr when it finds no server. Having
  // no server just means playing silently here, so those lines are dropped;
  // every other message goes where it went before.
  static void QuietAudioServiceWarnings();

 private:
  // The effect of `file`, loaded on first use and kept, so the tune and the
  // clicks start without decoding again. Null when the file is not there.
  QSoundEffect* EffectOf(const std::string& file);
  QString PathOf(const std::string& file) const;

  std::string commonDir_;
  std::map<std::string, std::unique_ptr<QSoundEffect>> effects_;
  QSoundEffect* effect_ = nullptr;  // the shared effect voice, if any
  std::array<std::unique_ptr<QSoundEffect>, 6> voices_;
};

}  // namespace vorlan::qt
