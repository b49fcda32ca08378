// A private PulseAudio server for tests: one null sink in a temp folder of
// its own, and recordings of what that sink played (its monitor source).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorlan::test {

// Samples per second and channels of the null sink and of recordings.
inline constexpr int kSinkRate = 16000;

class PulseServer {
 public:
  // Starts the server and points this process at it (PULSE_SERVER), so Qt
  // created afterwards plays into the null sink. Empty on failure, with the
  // reason in `*why`.
  static std::optional<PulseServer> Start(std::string* why);
  PulseServer(PulseServer&& other) noexcept;
  PulseServer& operator=(PulseServer&&) = delete;
  ~PulseServer();

  const std::string& monitor() const { return monitor_; }

 private:
  PulseServer() = default;
  std::string dir_;
  std::string monitor_;
  pid_t pid_ = -1;
};

// Records the sink's monitor for as long as it lives, as mono signed 16-bit
// samples at kSinkRate, into a file that grows as the sink plays. Marks are
// sample counts: what was recorded since a mark is what played after it,
// give or take the recorder's few tens of milliseconds of latency.
class Recorder {
 public:
  // Starts parec and waits until samples arrive (the null sink's monitor
  // takes a second or two to start delivering). Empty on failure.
  static std::unique_ptr<Recorder> Start(const std::string& monitor, std::string* why);
  ~Recorder();

  size_t Mark() const;
  std::vector<int16_t> Since(size_t mark) const;

 private:
  Recorder() = default;
  std::string file_;
  pid_t pid_ = -1;
};

// Runs `argv` with the environment of this process, its output to `log`.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& log);

}  // namespace vorlan::test
