// The sound device kept in a module of its own (libvorlan-sound.so beside the
// program) and loaded on its first use, so that starting the table does not
// wait for the audio libraries.
#pragma once

#include <memory>
#include <string>

#include "platform/sound.h"
#include "platform/sound_module.h"

namespace vorlan::qt {

class ModuleSound : public SoundDevice {
 public:
  ModuleSound(std::string modulePath, std::string commonDir)
      : modulePath_(std::move(modulePath)), commonDir_(std::move(commonDir)) {}
  ~ModuleSound() override;

  bool Open() override;
  bool PlayEffect(const std::string& file, bool loop) override;
  void StopEffect() override;
  void SetEffectLevel(int hundredthsDb) override;
  void PlayVoice(const std::string& file, int position) override;

 private:
  // The module's device, loaded on the first call; null when the module is
  // missing or broken, which plays like a machine without audio output.
  SoundDevice* Device();

  std::string modulePath_;
  std::string commonDir_;
  bool tried_ = false;
  std::unique_ptr<SoundDevice> device_;
};

}  // namespace vorlan::qt
