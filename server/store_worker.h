// The player store's own thread. The serving thread never waits for the
// database: it queues jobs here, and their results come back to its
// io_context by post. Jobs run one at a time, in the order queued.
//
// A job that finds the database unreachable stays at the head of the queue:
// the worker reconnects, with a growing pause, and runs it again, so queued
// settlements are applied in order once the database is back (each once:
// settlements carry unique ids). The log says when the store is lost, and
// when it is back with how many writes waited.
#pragma once

#include "server/asio_config.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "server/player_store.h"

namespace vorlan::server {

class StoreWorker {
 public:
  using LogFn = std::function<void(const std::string&)>;
  // Runs a job against the store: false when it found the database
  // unreachable and wants to run again once it is back.
  using Job = std::function<bool(PlayerStore&)>;
  // Threaded: jobs on the worker's thread. Inline: each job runs at once on
  // the caller's thread, once (a deterministic harness with a local file).
  enum class Mode { Threaded, Inline };

  StoreWorker(asio::io_context& io, std::unique_ptr<PlayerStore> store, LogFn log,
              Mode mode = Mode::Threaded);
  // Finishes the queue (see Finish) and stops the thread.
  ~StoreWorker();
  StoreWorker(const StoreWorker&) = delete;
  StoreWorker& operator=(const StoreWorker&) = delete;

  // Queues a job. `cancelled`, when given and set by the time the job's
  // turn comes, drops it unrun (a login that stopped waiting).
  void Submit(Job job, std::shared_ptr<std::atomic<bool>> cancelled = nullptr);
  // Queues a settlement: applied once, however often it must be retried.
  void Settle(Settlement s);
  // Runs `done` on the serving io_context.
  void Post(std::function<void()> done) { asio::post(io_, std::move(done)); }

  // Waits until the queue is empty, at most `limit`; the jobs left.
  std::size_t Finish(std::chrono::milliseconds limit);
  std::size_t queued() const;
  bool reachable() const { return reachable_; }
  const char* engine() const { return store_->engine(); }

 private:
  struct Entry {
    Job job;
    std::shared_ptr<std::atomic<bool>> cancelled;
  };
  void Loop();
  // Reconnects after a loss, pausing longer each time; false when stopping.
  bool WaitForStore();

  asio::io_context& io_;
  std::unique_ptr<PlayerStore> store_;
  LogFn log_;
  Mode mode_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;     // a job queued, or stopping
  std::condition_variable drained_;  // the queue went empty
  std::deque<Entry> queue_;
  bool running_ = false;  // a job is out of the queue and running
  bool stopping_ = false;
  std::atomic<bool> reachable_{true};
  std::thread thread_;
};

}  // namespace vorlan::server
