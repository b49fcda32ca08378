// The entry point of the sound module (libvorlan-sound.so). PulseAudio's
// client library brings a dozen more (D-Bus, the codecs of libsndfile); in a
// module of their own the program loads them once the table is on screen,
// not before it, and a machine without them still plays silently.
#include "platform/sound_module.h"

#include "platform/pulse/pulse_sound.h"

extern "C" __attribute__((visibility("default"))) vorlan::SoundDevice* vorlan_sound_create(
    const char* commonDir) {
  return new vorlan::pulse::PulseSound(commonDir ? commonDir : "");
}
