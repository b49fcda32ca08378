// The sound switches, kept for the run only.
#pragma once

namespace vorlan {

struct SoundState {
  bool musicOn = true;
  bool effectsOn = true;
  // The countdown warning is wanted and the device has not failed.
  bool alertOn = true;
};

}  // namespace vorlan
