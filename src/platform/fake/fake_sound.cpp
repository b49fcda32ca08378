#include "platform/fake/fake_sound.h"

#include <algorithm>

namespace vorlan::fake {

bool FakeSound::PlayEffect(const std::string& file, bool /*loop*/) {
  played.push_back(file);
  return !deviceFails;
}

void FakeSound::PlayVoice(const std::string& file, int position) {
  played.push_back("voice" + std::to_string(position) + ":" + file);
}

int FakeSound::CountOf(const std::string& file) const {
  return static_cast<int>(std::count(played.begin(), played.end(), file));
}

}  // namespace vorlan::fake
