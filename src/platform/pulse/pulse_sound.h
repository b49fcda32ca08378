// Sound on PulseAudio, files from <program folder>/../common/. Each voice is
// a playback stream of its own, fed from its file as the server asks, so a
// looping tune holds no more than the server's buffer. The shared effect
// voice is whichever effect played last: starting another stops it, so a
// card click ends the tune. Each screen position has its own phrase voice,
// so phrases from different seats sound together.
#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <set>
#include <string>

#include "platform/sound.h"

struct pa_context;
struct pa_threaded_mainloop;

namespace vorlan::pulse {

class Playback;

class PulseSound : public SoundDevice {
 public:
  explicit PulseSound(std::string commonDir);
  ~PulseSound() override;
  PulseSound(const PulseSound&) = delete;
  PulseSound& operator=(const PulseSound&) = delete;

  bool Open() override { return HasOutput(); }
  bool PlayEffect(const std::string& file, bool loop) override;
  void StopEffect() override;
  void SetEffectLevel(int hundredthsDb) override;
  void PlayVoice(const std::string& file, int position) override;

  // Whether a sound server answers and has an output to play into. Without
  // one every voice plays nothing. Connects when not yet connected, but
  // tries a lost or missing server again only every few seconds.
  bool HasOutput();

 private:
  // All of these run with the loop's lock held.
  bool Connected();
  bool Connect();
  bool QueryHasOutput();
  void Disconnect();
  // Whether `ready` holds before `timeout`, waiting on the loop's thread.
  template <typename Ready>
  bool WaitUntil(Ready ready, std::chrono::milliseconds timeout);
  // The playback of `file`, already started; null when there is nothing to play.
  std::unique_ptr<Playback> Start(const std::string& file, bool loop, int hundredthsDb);

  std::string commonDir_;
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  bool hasOutput_ = false;
  std::chrono::steady_clock::time_point nextTry_{};
  std::set<std::string> refused_;  // files already reported as unplayable
  std::unique_ptr<Playback> effect_;
  std::array<std::unique_ptr<Playback>, 6> voices_;
};

}  // namespace vorlan::pulse
