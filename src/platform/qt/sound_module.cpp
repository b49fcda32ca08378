// The entry point of the sound module (libvorlan-sound.so). Qt Multimedia and
// PulseAudio with its codecs are a score of libraries; in a module of their
// own the program loads them once the table is on screen, not before it.
#include "platform/qt/qt_sound.h"
#include "platform/qt/module_sound.h"

extern "C" __attribute__((visibility("default"))) vorlan::SoundDevice* vorlan_sound_create(
    const char* commonDir) {
  vorlan::qt::QtSound::QuietAudioServiceWarnings();
  return new vorlan::qt::QtSound(commonDir ? commonDir : "");
}
