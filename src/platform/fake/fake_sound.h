// Silent sound for tests: records what was asked of it.
#pragma once

#include <string>
#include <vector>

#include "platform/sound.h"

namespace vorlan::fake {

class FakeSound : public SoundDevice {
 public:
  bool PlayEffect(const std::string& file, bool loop) override;
  void StopEffect() override { played.push_back("stop"); }
  void SetEffectVolume(int volume) override { lastVolume = volume; }
  void PlayVoice(const std::string& file, int position) override;

  // Every request in order: the effect's file, "stop", or "voice<p>:<file>".
  std::vector<std::string> played;
  int lastVolume = -1;
  bool deviceFails = false;  // PlayEffect reports a failed device
  // How many times `file` was played as an effect.
  int CountOf(const std::string& file) const;
};

}  // namespace vorlan::fake
