/*
 * Plays one file's samples on a PulseAudio stream, reading them with pread whenever the server
 * asks instead of loading the file. Start creates and connects the stream; OnWritable then calls
 * Fill, which takes buffers from the server and fills them through Read, which wraps to the data's
 * start when looping and marks the end otherwise. At the end Fill asks for a drain, and OnDrained
 * lets the stream and file go through Release, which the destructor also runs. A level set before
 * the stream is ready is applied by OnState once it is.
 */
#include "platform/pulse/pulse_playback.h"

#include <unistd.h>

#include <algorithm>

namespace vorlan::pulse {
namespace {

// How much the server holds ahead of what sounds: a short buffer keeps
// little in memory; stopping and level changes act at once either way.
constexpr pa_usec_t kBufferUsec = 300 * 1000;

// Converts hundredths of a decibel to one software volume on every channel: -800 gives -8.0 dB, 0
// full volume.
pa_cvolume VolumeOf(int channels, int hundredthsDb) {
  pa_cvolume volume;
  pa_cvolume_set(&volume, channels, pa_sw_volume_from_dB(hundredthsDb / 100.0));
  return volume;
}

}  // namespace

Playback::Playback(pa_context* context, int fd, const WavLayout& layout, bool loop,
                   int hundredthsDb)
    : context_(context),
      fd_(fd),
      layout_(layout),
      loop_(loop),
      level_(hundredthsDb),
      connectedLevel_(hundredthsDb) {}

std::unique_ptr<Playback> Playback::Start(pa_context* context, int fd, const WavLayout& layout,
                                          bool loop, int hundredthsDb) {
  std::unique_ptr<Playback> playback(new Playback(context, fd, layout, loop, hundredthsDb));
  pa_sample_spec spec;
  // Only 8-bit samples get the unsigned format; every other width is played as signed 16-bit
  // little-endian.
  spec.format = layout.bitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
  spec.rate = static_cast<uint32_t>(layout.rate);
  spec.channels = static_cast<uint8_t>(layout.channels);
  // On this failure and the connect failure below, the unique_ptr's destructor runs Release, so
  // the descriptor is closed.
  playback->stream_ = pa_stream_new(context, "Vorlan", &spec, nullptr);
  if (!playback->stream_) return nullptr;
  // Both callbacks get the object's address, which stays fixed because the object lives on the
  // heap.
  pa_stream_set_write_callback(playback->stream_, &Playback::OnWritable, playback.get());
  pa_stream_set_state_callback(playback->stream_, &Playback::OnState, playback.get());
  pa_buffer_attr attr;
  attr.maxlength = static_cast<uint32_t>(-1);
  // Only the target length is set; -1 leaves the rest to the server. At 44100 Hz, 2 channels of 16
  // bits, 300 ms is 44100 × 4 × 0.3 = 52920 bytes.
  attr.tlength = static_cast<uint32_t>(pa_usec_to_bytes(kBufferUsec, &spec));
  attr.prebuf = static_cast<uint32_t>(-1);
  attr.minreq = static_cast<uint32_t>(-1);
  attr.fragsize = static_cast<uint32_t>(-1);
  // The level goes in with the connect, so the first sample already sounds at it.
  const pa_cvolume volume = VolumeOf(layout.channels, hundredthsDb);
  if (pa_stream_connect_playback(playback->stream_, nullptr, &attr, PA_STREAM_NOFLAGS, &volume,
                                 nullptr) < 0) {
    return nullptr;
  }
  return playback;
}

Playback::~Playback() { Release(); }

// Runs after a drain and again from the destructor: each handle is nulled or set to -1, so the
// second run does nothing.
void Playback::Release() {
  // A pending drain is cancelled so OnDrained is not called for an object being destroyed.
  if (drain_) {
    pa_operation_cancel(drain_);
    pa_operation_unref(drain_);
    drain_ = nullptr;
  }
  if (stream_) {
    // Callbacks are cleared before disconnecting so none reaches this object during or after the
    // teardown.
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    // Disconnects only while the stream is creating or ready; a failed or terminated one is just
    // unreferenced.
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
  }
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

void Playback::SetLevel(int hundredthsDb) {
  level_ = hundredthsDb;
  // Before the stream is ready only level_ changes; OnState applies it then.
  if (stream_ && pa_stream_get_state(stream_) == PA_STREAM_READY) ApplyLevel();
}

void Playback::ApplyLevel() {
  const pa_cvolume volume = VolumeOf(layout_.channels, level_);
  // The change is asked of the server and not waited for; the operation is released at once.
  pa_operation* op = pa_context_set_sink_input_volume(context_, pa_stream_get_index(stream_),
                                                      &volume, nullptr, nullptr);
  if (op) pa_operation_unref(op);
}

void Playback::OnState(pa_stream* stream, void* self) {
  auto* playback = static_cast<Playback*>(self);
  // A level asked for while the stream was being set up.
  if (pa_stream_get_state(stream) == PA_STREAM_READY &&
      playback->level_ != playback->connectedLevel_) {
    playback->ApplyLevel();
  }
}

void Playback::OnWritable(pa_stream*, size_t bytes, void* self) {
  static_cast<Playback*>(self)->Fill(bytes);
}

// Takes the byte count the server wants and writes whole frames until that count is met or the
// file ends.
void Playback::Fill(size_t bytes) {
  const size_t frame = static_cast<size_t>(layout_.FrameBytes());
  while (!ended_ && bytes >= frame) {
    void* buffer = nullptr;
    size_t room = bytes;
    // The server may offer a buffer of any size; a failure leaves the rest of the request
    // unfilled.
    if (pa_stream_begin_write(stream_, &buffer, &room) < 0 || !buffer) return;
    room = std::min(room, bytes);
    // Trimmed to whole frames: with 4-byte frames, 10 bytes of room become 8.
    room -= room % frame;
    const size_t got = Read(static_cast<uint8_t*>(buffer), room);
    // Nothing was read, so the buffer taken from the server is given back unwritten.
    if (got == 0) {
      pa_stream_cancel_write(stream_);
    } else {
      pa_stream_write(stream_, buffer, got, nullptr, 0, PA_SEEK_RELATIVE);
    }
    // At least one frame is counted off each round, so the loop ends even when Read returns
    // nothing.
    bytes -= std::min(bytes, std::max(got, frame));
  }
  if (ended_ && !drain_) {
    // A sound shorter than the server's start threshold starts here too.
    drain_ = pa_stream_drain(stream_, &Playback::OnDrained, this);
  }
}

size_t Playback::Read(uint8_t* into, size_t bytes) {
  size_t got = 0;
  while (got < bytes && !ended_) {
    // At the data's end a looping sound starts over from its first byte; otherwise reading stops.
    if (played_ == layout_.dataBytes) {
      if (!loop_) break;
      played_ = 0;
    }
    // Never reads past the data chunk, so bytes after it in the file are not played.
    const size_t want =
        static_cast<size_t>(std::min<uint64_t>(bytes - got, layout_.dataBytes - played_));
    const ssize_t read =
        pread(fd_, into + got, want, static_cast<off_t>(layout_.dataOffset + played_));
    if (read <= 0) break;  // the file shrank or failed: its end
    got += static_cast<size_t>(read);
    played_ += static_cast<uint64_t>(read);
  }
  const size_t frame = static_cast<size_t>(layout_.FrameBytes());
  // A short read or a partial last frame ends the sound and the partial frame is dropped: 10 bytes
  // of data in 4-byte frames play 8. A looping file with no data ends the same way, as its read
  // returns nothing.
  if (got < bytes || got % frame != 0) ended_ = true;
  return got - got % frame;
}

void Playback::OnDrained(pa_stream*, int, void* self) {
  // Everything has sounded: let the stream and the file go, so that the
  // server can rest the output. The object stays until its voice is reused.
  auto* playback = static_cast<Playback*>(self);
  // The drain is released and nulled first, so Release does not cancel the operation whose
  // callback this is.
  pa_operation_unref(playback->drain_);
  playback->drain_ = nullptr;
  playback->Release();
}

}  // namespace vorlan::pulse
