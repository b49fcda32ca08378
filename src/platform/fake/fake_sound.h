// Silent sound for tests: records what was asked of it and keeps what each
// voice would be playing, so a test can see one sound cut another.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/sound.h"

namespace vorlan::fake {

class FakeSound : public SoundDevice {
 public:
  bool Open() override { return !deviceFails; }
  bool PlayEffect(const std::string& file, bool loop) override;
  void StopEffect() override;
  void SetEffectLevel(int hundredthsDb) override;
  void PlayVoice(const std::string& file, int position) override;

  // Every request in order: the effect's file, "stop", or "voice<p>:<file>".
  std::vector<std::string> played;
  // Every sound that was still playing when another took its voice, named as
  // in `played`.
  std::vector<std::string> cut;
  // The shared voice: what it holds, whether it plays and loops, its level
  // in hundredths of a decibel (0 full).
  std::string effect;
  bool effectPlaying = false;
  bool effectLoops = false;
  int effectLevel = 0;
  std::vector<int> levelsSet;  // every level asked for, in order
  // The clip each position's voice plays, empty when none.
  std::array<std::string, 6> voices;
  bool deviceFails = false;  // no audio output: Open and PlayEffect fail
  // How many times `file` was played as an effect.
  int CountOf(const std::string& file) const;
};

}  // namespace vorlan::fake
