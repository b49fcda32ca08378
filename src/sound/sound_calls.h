// The table's one way to the sound device: every tune, effect and phrase
// goes through these, so the switches and the device's failures are minded
// in one place.
#pragma once

#include <string>

namespace vorlan {

struct Table;

inline constexpr int kFullVolume = 3000;
inline constexpr int kSoundPositions = 6;

// Start-up: all switches on, the file table, the device, and the tune
// looping in the shared voice.
void InitSound(Table& t);
// The table window is closing: the shared voice falls silent.
void CloseSound(Table& t);

// Plays `file` in the shared voice, replacing whatever it played. A device
// that fails clears `alertOn`.
void PlayEffect(Table& t, const std::string& file, bool loop);
// Stops the shared voice and rewinds it.
void StopEffect(Table& t);
// 0..3000 sets the shared voice to volume - 3000 hundredths of a decibel;
// other values, or no sound in the voice, change nothing.
void SetEffectVolume(Table& t, int volume);
// Plays `file` once in the phrase voice of screen position 0..5; other
// positions play nothing.
void PlayVoice(Table& t, const std::string& file, int position);
// The background tune, looping at full volume.
void PlayTune(Table& t);

}  // namespace vorlan
