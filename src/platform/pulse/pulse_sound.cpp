/*
 * Drives PulseAudio through a threaded main loop that the constructor starts: each public call
 * takes the loop's lock, checks the server through Connected and starts a Playback for the file it
 * names. Connected connects and asks for a default output only when needed, and no more than once
 * every kRetryAfter, so a missing server costs little per call. Start checks the name, opens the
 * file under the common folder and reads its WAV header before handing the descriptor to Playback.
 * WaitUntil is where a call blocks, for at most kAnswerTimeout.
 */
#include "platform/pulse/pulse_sound.h"

#include <fcntl.h>
#include <pulse/pulseaudio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "platform/pulse/pulse_playback.h"
#include "platform/wav_reader.h"

namespace vorlan::pulse {
namespace {

// The levels SetEffectLevel accepts run from this, 30 dB below full, up to 0.
constexpr int kQuietestLevel = -3000;
// Phrase voices play 8 dB below full volume.
constexpr int kVoiceHundredthsDb = -800;
// How long the first answer of a server may take, and how long a missing or
// lost server is left alone before it is asked again: calls come from the
// window's thread, which must not wait on a server that is not there.
constexpr std::chrono::milliseconds kAnswerTimeout{1500};
constexpr std::chrono::seconds kRetryAfter{3};

// A name under the common folder; none that climbs out of it.
bool IsSoundName(const std::string& file) {
  // Accepts a relative name such as "a/b.wav"; rejects an absolute one and every ".." part: "..",
  // "../x", "a/../b" and "a/..". A name like "a..b" still passes.
  if (file.empty() || file[0] == '/') return false;
  return file != ".." && file.find("../") != 0 && file.find("/../") == std::string::npos &&
         (file.size() < 3 || file.compare(file.size() - 3, 3, "/..") != 0);
}

void Signal(void* loop) {
  pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}

}  // namespace

PulseSound::PulseSound(std::string commonDir) : commonDir_(std::move(commonDir)) {
  loop_ = pa_threaded_mainloop_new();
  // When the loop cannot be made or started loop_ stays null, and every public call then does
  // nothing or returns false.
  if (loop_ && pa_threaded_mainloop_start(loop_) < 0) {
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
  }
}

PulseSound::~PulseSound() {
  if (!loop_) return;
  // Playbacks and context are torn down under the lock; the loop is stopped only after unlocking,
  // since stopping waits for its thread.
  pa_threaded_mainloop_lock(loop_);
  Disconnect();
  pa_threaded_mainloop_unlock(loop_);
  pa_threaded_mainloop_stop(loop_);
  pa_threaded_mainloop_free(loop_);
}

template <typename Ready>
bool PulseSound::WaitUntil(Ready ready, std::chrono::milliseconds timeout) {
  // The loop's wait has no timeout of its own: a timer on the loop wakes it.
  struct Alarm {
    pa_threaded_mainloop* loop;
    bool rang = false;
  } alarm{loop_, false};
  // The deadline is on the monotonic clock, in microseconds: 1500 ms gives now plus 1 500 000.
  const pa_usec_t at = pa_rtclock_now() + static_cast<pa_usec_t>(timeout.count()) * 1000;
  // pa_threaded_mainloop_wait gives up the lock while it waits; the timer and the awaited callback
  // both signal it to recheck. Alarm lives on this call's stack, so the timer is freed before
  // returning.
  pa_time_event* timer = pa_context_rttime_new(
      context_, at,
      [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* a) {
        static_cast<Alarm*>(a)->rang = true;
        Signal(static_cast<Alarm*>(a)->loop);
      },
      &alarm);
  while (!ready() && !alarm.rang) pa_threaded_mainloop_wait(loop_);
  pa_threaded_mainloop_get_api(loop_)->time_free(timer);
  // Checked once more, so a condition met just as the alarm rang still counts.
  return ready();
}

bool PulseSound::Connect() {
  context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Vorlan");
  if (!context_) return false;
  // Every state change signals the loop, so the wait below rechecks the state.
  pa_context_set_state_callback(
      context_, [](pa_context*, void* loop) { Signal(loop); }, loop_);
  // No autospawn: a desktop without a server plays silently, it does not
  // start one.
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
  // Settles once the context is ready, failed or terminated; a server that never answers ends at
  // the timeout.
  const bool settled = WaitUntil(
      [&] {
        return !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)) ||
               pa_context_get_state(context_) == PA_CONTEXT_READY;
      },
      kAnswerTimeout);
  return settled && pa_context_get_state(context_) == PA_CONTEXT_READY;
}

bool PulseSound::QueryHasOutput() {
  struct Answer {
    pa_threaded_mainloop* loop;
    bool done = false;
    bool hasOutput = false;
  } answer{loop_};
  // The answer is true only when the server names a non-empty default sink.
  pa_operation* op = pa_context_get_server_info(
      context_,
      [](pa_context*, const pa_server_info* info, void* a) {
        auto* answer = static_cast<Answer*>(a);
        answer->hasOutput = info && info->default_sink_name && info->default_sink_name[0];
        answer->done = true;
        Signal(answer->loop);
      },
      &answer);
  if (!op) return false;
  const bool answered = WaitUntil([&] { return answer.done; }, kAnswerTimeout);
  // On a timeout the operation is cancelled so its callback cannot later write to answer, which
  // lives on this stack.
  if (!answered) pa_operation_cancel(op);
  pa_operation_unref(op);
  return answered && answer.hasOutput;
}

void PulseSound::Disconnect() {
  // Playbacks go first, while the context their streams were made on still exists.
  effect_.reset();
  for (auto& voice : voices_) voice.reset();
  if (!context_) return;
  pa_context_set_state_callback(context_, nullptr, nullptr);
  pa_context_disconnect(context_);
  pa_context_unref(context_);
  context_ = nullptr;
  hasOutput_ = false;
}

bool PulseSound::Connected() {
  const bool ready = context_ && pa_context_get_state(context_) == PA_CONTEXT_READY;
  // A ready context with an output costs no call to the server.
  if (ready && hasOutput_) return true;
  const auto now = std::chrono::steady_clock::now();
  if (now < nextTry_) return false;
  // The next try is booked before trying: after a failure at time t, calls return false at once
  // until t + 3 s.
  nextTry_ = now + kRetryAfter;
  // A context that is still ready is kept; only the output is asked about again.
  if (!ready) {
    Disconnect();
    if (!Connect()) return false;
  }
  hasOutput_ = QueryHasOutput();
  return hasOutput_;
}

bool PulseSound::HasOutput() {
  if (!loop_) return false;
  pa_threaded_mainloop_lock(loop_);
  const bool has = Connected();
  pa_threaded_mainloop_unlock(loop_);
  return has;
}

std::unique_ptr<Playback> PulseSound::Start(const std::string& file, bool loop, int hundredthsDb) {
  if (!IsSoundName(file)) return nullptr;
  const std::string path = commonDir_ + "/" + file;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;  // missing: plays nothing, says nothing
  struct stat st {};
  std::vector<uint8_t> head;
  // A descriptor that fails fstat or is not a regular file leaves head empty and, st being zeroed,
  // the size 0, and ReadWavLayout gets them as they are.
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    // At most kWavHeadBytes from the file's start is read; a shorter file gives a shorter head.
    head.resize(static_cast<size_t>(std::min<off_t>(st.st_size, kWavHeadBytes)));
    const ssize_t got = pread(fd, head.data(), head.size(), 0);
    head.resize(got > 0 ? static_cast<size_t>(got) : 0);
  }
  const WavReading wav = ReadWavLayout(head, static_cast<uint64_t>(std::max<off_t>(st.st_size, 0)));
  if (!wav.ok) {
    close(fd);
    // Each refused file is reported once in the object's life; later tries fail quietly.
    if (refused_.insert(file).second) {
      std::fprintf(stderr, "vorlan: the sound %s is not played: %s\n", path.c_str(),
                   wav.error.c_str());
    }
    return nullptr;
  }
  // The descriptor passes to Playback::Start; if that fails, the playback's destructor closes it.
  return Playback::Start(context_, fd, wav.layout, loop, hundredthsDb);
}

bool PulseSound::PlayEffect(const std::string& file, bool loop) {
  if (!loop_) return false;
  pa_threaded_mainloop_lock(loop_);
  // The old effect stops before the server check, so a new effect ends the last one even when
  // nothing can play.
  effect_.reset();
  const bool connected = Connected();
  // A file that is missing or refused plays nothing and is no failure.
  if (connected) effect_ = Start(file, loop, 0);
  pa_threaded_mainloop_unlock(loop_);
  // True whenever a server with output is there, even if the file was missing or refused.
  return connected;
}

void PulseSound::StopEffect() {
  if (!loop_) return;
  // The next play starts from the file's first sample.
  pa_threaded_mainloop_lock(loop_);
  effect_.reset();
  pa_threaded_mainloop_unlock(loop_);
}

void PulseSound::SetEffectLevel(int hundredthsDb) {
  // Levels outside -3000 to 0 are ignored, as is any level with no effect playing.
  if (!loop_ || hundredthsDb < kQuietestLevel || hundredthsDb > 0) return;
  pa_threaded_mainloop_lock(loop_);
  if (effect_) effect_->SetLevel(hundredthsDb);
  pa_threaded_mainloop_unlock(loop_);
}

void PulseSound::PlayVoice(const std::string& file, int position) {
  // Positions outside 0 to 5 are ignored.
  if (!loop_ || position < 0 || position >= static_cast<int>(voices_.size())) return;
  pa_threaded_mainloop_lock(loop_);
  // The position's last phrase stops even when the server is gone.
  voices_[position].reset();
  if (Connected()) voices_[position] = Start(file, false, kVoiceHundredthsDb);
  pa_threaded_mainloop_unlock(loop_);
}

}  // namespace vorlan::pulse
