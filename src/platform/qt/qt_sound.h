// Sound on Qt Multimedia: files from <program folder>/../common/. Each file
// is loaded once and kept; the shared effect voice is whichever of them
// played last.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/sound.h"

class QSoundEffect;

namespace vorlan::qt {

class QtSound : public SoundDevice {
 public:
  explicit QtSound(std::string commonDir);
  ~QtSound() override;

  bool PlayEffect(const std::string& file, bool loop) override;
  void StopEffect() override;
  void SetEffectVolume(int volume) override;
  void PlayVoice(const std::string& file, int position) override;

 private:
  // The loaded sound of `file`, or null when the file is not there.
  QSoundEffect* Load(std::map<std::string, std::unique_ptr<QSoundEffect>>& cache,
                     const std::string& file);

  std::string commonDir_;
  std::map<std::string, std::unique_ptr<QSoundEffect>> effects_;
  std::map<std::string, std::unique_ptr<QSoundEffect>> voices_[6];
  QSoundEffect* current_ = nullptr;
  QSoundEffect* voiceCurrent_[6] = {};
};

}  // namespace vorlan::qt
