// The sound switches and the settings window's marks, kept for the run only.
#pragma once

#include <array>
#include <string>

namespace vorlan {

// Files under the common sound folder; the device finds that folder beside
// the program.
struct SoundFiles {
  std::string tune = "music/majiang.wav";  // the background tune, looping
  std::string warning = "music/tishi.wav";  // the countdown warning
  std::string voiceFolder = "vrl/";         // the canned-phrase clips
};

struct SoundState {
  bool musicOn = true;
  bool effectsOn = true;
  // The countdown warning is wanted and the device has not failed.
  bool alertOn = true;
  SoundFiles files;
  // The device has been opened for this table (once the table showed).
  bool opened = false;
  // The shared effect voice holds a sound, so its volume can be set.
  bool effectLoaded = false;

  // The settings window: which switches were flipped since it was last
  // closed (a second flip clears the mark), and the table background switch.
  std::array<bool, 4> switchChanged{};
  bool backgroundOn = false;
};

}  // namespace vorlan
