// The entry point of the sound module (libvorlan-sound.so beside the
// program), which the program loads on the first sound it plays.
#pragma once

#include "platform/sound.h"

extern "C" {
// Creates the module's device for sounds under `commonDir`; the caller owns it.
vorlan::SoundDevice* vorlan_sound_create(const char* commonDir);
}
