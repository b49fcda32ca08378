// The player store's own thread. The serving thread never waits for the
// database: it queues jobs here, and their results come back to its
// io_context by post. Jobs run in the order queued.
//
// Group commit: the worker takes the jobs queued (at most batchLimit) and
// runs them in one transaction, each in a savepoint of its own, so a job
// the store refuses is undone alone. It commits once, and only then posts
// what the jobs posted while they ran: nothing is answered before it is
// durable.
//
// A batch that finds the database unreachable is rolled back and stays at
// the head of the queue: the worker reconnects, with a growing pause, and
// runs it again, so queued settlements are applied in order once the
// database is back (each once: settlements carry unique ids). A job that
// must not run twice (a purchase) is answered through its `lost` handler
// instead. The log says when the store is lost, and when it is back with
// how many writes waited.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/asio_config.h"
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
  // Enough to take a start-up burst of logins in few commits, few enough
  // that the first job of a batch is not kept waiting long for the last,
  // and within the 64 subtransactions a PostgreSQL session keeps in shared
  // memory (more would slow every other session's snapshots).
  static constexpr std::size_t kDefaultBatchLimit = 64;

  StoreWorker(asio::io_context& io, std::unique_ptr<PlayerStore> store, LogFn log,
              Mode mode = Mode::Threaded);
  // Finishes the queue (see Finish) and stops the thread.
  ~StoreWorker();
  StoreWorker(const StoreWorker&) = delete;
  StoreWorker& operator=(const StoreWorker&) = delete;

  // Queues a job. `cancelled`, when given and set by the time the job's
  // turn comes, drops it unrun (a login that stopped waiting). `lost`, when
  // given, makes the job run at most once: if its batch is lost with the
  // connection after it ran, `lost` is posted in place of what it posted,
  // and the job is not run again.
  void Submit(Job job, std::shared_ptr<std::atomic<bool>> cancelled = nullptr,
              std::function<void()> lost = nullptr);
  // Queues a settlement: applied once, however often it must be retried.
  void Settle(Settlement s);
  // Runs `done` on the serving io_context; from a job, once its batch has
  // committed (and never, if the batch is lost and run again).
  void Post(std::function<void()> done);

  // The most jobs one transaction takes (1: a commit per job).
  void setBatchLimit(std::size_t limit) { batchLimit_ = limit < 1 ? 1 : limit; }
  // Jobs whose batch has committed (or that were dropped), since the start.
  std::size_t done() const { return done_; }

  // Waits until the queue is empty, at most `limit`; the jobs left.
  std::size_t Finish(std::chrono::milliseconds limit);
  std::size_t queued() const;
  bool reachable() const { return reachable_; }
  const char* engine() const { return store_->engine(); }

 private:
  struct Entry {
    Job job;
    std::shared_ptr<std::atomic<bool>> cancelled;
    std::function<void()> lost;
    bool ran = false;  // in an attempt of its batch that was lost
  };
  enum class Outcome { Committed, Lost, Refused };

  void Loop();
  // Runs the batch until it commits; false when stopping during an outage.
  bool RunBatch(std::vector<Entry>& batch);
  // One attempt: every job of the batch, one commit.
  Outcome TryBatch(std::vector<Entry>& batch);
  // After a refused commit: each job in a transaction of its own.
  bool RunOneByOne(std::vector<Entry>& batch);
  // After a lost attempt: answers the run-once jobs that ran and drops them.
  void AnswerLost(std::vector<Entry>& batch);
  // Reconnects after a loss, pausing longer each time; false when stopping.
  bool WaitForStore();
  void NoteLoss();
  void NoteDone(std::size_t jobs);

  asio::io_context& io_;
  std::unique_ptr<PlayerStore> store_;
  LogFn log_;
  Mode mode_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;     // a job queued, or stopping
  std::condition_variable drained_;  // the queue went empty
  std::deque<Entry> queue_;
  std::size_t running_ = 0;  // jobs out of the queue, in the batch running
  bool stopping_ = false;
  std::atomic<bool> reachable_{true};
  std::atomic<std::size_t> batchLimit_{kDefaultBatchLimit};
  std::atomic<std::size_t> done_{0};
  // What the running batch's jobs posted: sent once it has committed. The
  // worker's thread alone touches these.
  std::vector<std::function<void()>> held_;
  bool batching_ = false;
  bool recovering_ = false;    // back after a loss, queue not yet empty
  std::size_t afterLoss_ = 0;  // jobs made since the store came back
  std::thread thread_;
};

}  // namespace vorlan::server
