// One client's TCP connection: reads whole 272-byte frames into a fixed
// buffer, writes from a bounded queue, and drops itself when the peer stays
// silent too long or stops reading.
#pragma once

#include "server/asio_config.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "protocol/frame.h"
#include "server/limits.h"

namespace vorlan::server {

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  using FrameHandler = std::function<void(const Frame&)>;
  using CloseHandler = std::function<void()>;

  // `maxQueued`: frames held for a peer that does not read; past this the
  // connection is dropped.
  Connection(asio::ip::tcp::socket socket, std::chrono::milliseconds idleLimit, std::size_t maxQueued);
  ~Connection();
  // Runs when the connection object goes away (the server counts them).
  void SetReleaseHook(std::function<void()> hook) { releaseHook_ = std::move(hook); }

  // Starts reading. `onFrame` runs for every complete frame, `onClose` once
  // when the connection ends for any reason.
  void Start(FrameHandler onFrame, CloseHandler onClose);
  void SetHandlers(FrameHandler onFrame, CloseHandler onClose);

  // Queues a frame with the session token in bytes 260-261.
  void Send(const Frame& frame, uint16_t token);
  // Frames queued while held wait in the queue until Release: a table holds
  // a play's report until the journal row it depends on is stored.
  void Hold() { held_ = true; }
  void Release();
  // Sends what is queued, then closes.
  void CloseAfterSending();
  // Closes at once; queued frames are lost.
  void Close();

  // Limits every frame read from now on must pass.
  void SetFrameLimits(FrameLimits limits) { gate_ = FrameGate(limits); }

  bool open() const { return open_; }
  // Set once the peer has logged in; the login deadline spares it then.
  void MarkLoggedIn() { loggedIn_ = true; }
  bool loggedIn() const { return loggedIn_; }
  uint64_t framesIn() const { return framesIn_; }

 private:
  void ReadFrame();
  void WriteNext();
  using Clock = std::chrono::steady_clock;
  void ArmIdleTimer(Clock::time_point deadline);
  void Shutdown();

  asio::ip::tcp::socket socket_;
  // On the io_context's own executor type rather than the type-erased
  // one: a smaller timer, and a smaller wait held for every connection.
  // (The server's sockets all belong to its io_context.)
  asio::basic_waitable_timer<std::chrono::steady_clock, asio::wait_traits<std::chrono::steady_clock>,
                             asio::io_context::executor_type>
      idleTimer_;
  std::chrono::milliseconds idleLimit_;
  Clock::time_point lastHeard_{};  // the last frame read
  std::size_t maxQueued_;
  Frame in_{};
  std::vector<Frame> queued_;   // waiting for the write in flight
  std::vector<Frame> sending_;  // the write in flight
  bool writing_ = false;
  bool held_ = false;
  bool open_ = true;
  bool closeWhenDrained_ = false;
  bool loggedIn_ = false;
  uint64_t framesIn_ = 0;
  FrameGate gate_;
  // Shared so that a handler may replace the handlers while it runs.
  std::shared_ptr<FrameHandler> onFrame_;
  CloseHandler onClose_;
  std::function<void()> releaseHook_;
};

}  // namespace vorlan::server
