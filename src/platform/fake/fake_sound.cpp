#include "platform/fake/fake_sound.h"

#include <algorithm>

namespace vorlan::fake {

bool FakeSound::PlayEffect(const std::string& file, bool loop) {
  played.push_back(file);
  if (effectPlaying) cut.push_back(effect);
  effect.clear();
  effectPlaying = false;
  if (deviceFails) return false;
  // A new sound starts at full volume, as the real device's does.
  effect = file;
  effectPlaying = true;
  effectLoops = loop;
  effectLevel = 0;
  return true;
}

void FakeSound::StopEffect() {
  played.push_back("stop");
  effectPlaying = false;
}

// Takes every level it is given, in range or not, so that a test sees what
// the table asked for.
void FakeSound::SetEffectLevel(int hundredthsDb) {
  levelsSet.push_back(hundredthsDb);
  effectLevel = hundredthsDb;
}

void FakeSound::PlayVoice(const std::string& file, int position) {
  if (position < 0 || position >= static_cast<int>(voices.size())) return;
  const std::string name = "voice" + std::to_string(position) + ":";
  played.push_back(name + file);
  if (!voices[position].empty()) cut.push_back(name + voices[position]);
  voices[position] = file;
}

int FakeSound::CountOf(const std::string& file) const {
  return static_cast<int>(std::count(played.begin(), played.end(), file));
}

}  // namespace vorlan::fake
