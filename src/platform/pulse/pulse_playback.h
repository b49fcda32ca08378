// One sound playing on one PulseAudio stream: its samples are read from the
// file each time the server asks for more, around again when it loops, and
// the stream lets the server go once the last sample has sounded. Every
// call, and every callback, runs with the threaded loop's lock held.
#pragma once

#include <pulse/pulseaudio.h>

#include <cstdint>
#include <memory>

#include "platform/wav_reader.h"

namespace vorlan::pulse {

class Playback {
 public:
  // Starts the samples `layout` finds in the open file `fd`, which the
  // playback then owns, at `hundredthsDb` below full. Null when the server
  // refuses the stream.
  static std::unique_ptr<Playback> Start(pa_context* context, int fd, const WavLayout& layout,
                                         bool loop, int hundredthsDb);
  // Stops at once: what the server still holds is dropped.
  ~Playback();
  Playback(const Playback&) = delete;
  Playback& operator=(const Playback&) = delete;

  void SetLevel(int hundredthsDb);

 private:
  Playback(pa_context* context, int fd, const WavLayout& layout, bool loop, int hundredthsDb);
  static void OnWritable(pa_stream* stream, size_t bytes, void* self);
  static void OnState(pa_stream* stream, void* self);
  static void OnDrained(pa_stream* stream, int success, void* self);
  void Fill(size_t bytes);
  // Reads up to `bytes` of samples into `into`, around again when looping;
  // how many it read (whole frames), fewer only at the end.
  size_t Read(uint8_t* into, size_t bytes);
  void ApplyLevel();
  void Release();

  pa_context* context_;
  pa_stream* stream_ = nullptr;
  int fd_;
  WavLayout layout_;
  bool loop_;
  int level_;            // hundredths of a dB, as last asked
  int connectedLevel_;   // the level the stream was opened at
  uint64_t played_ = 0;  // bytes of the samples handed to the server, this time round
  bool ended_ = false;   // the last sample is with the server
  pa_operation* drain_ = nullptr;
};

}  // namespace vorlan::pulse
