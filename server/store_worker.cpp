/*
 * Runs player-store jobs on a worker thread, or at once on the caller's thread in Inline mode, and
 * sends their posts back to the serving io_context. Loop takes up to batchLimit_ queued entries
 * under mutex_ and passes them to RunBatch. RunBatch repeats TryBatch until it commits, goes job
 * by job after a refused commit, and after a lost connection answers run-once jobs and waits for a
 * reconnect. Posts made during a batch wait in held_ until the commit. NoteDone keeps running_ and
 * done_ in step and wakes Finish through drained_.
 */
#include "server/store_worker.h"

namespace vorlan::server {
namespace {

// Between attempts to reach a lost database: doubling up to the longest.
constexpr auto kFirstPause = std::chrono::milliseconds(200);
constexpr auto kLongestPause = std::chrono::milliseconds(5000);

}  // namespace

StoreWorker::StoreWorker(asio::io_context& io, std::unique_ptr<PlayerStore> store, LogFn log,
                         Mode mode)
    : io_(io), store_(std::move(store)), log_(std::move(log)), mode_(mode) {
  // Inline mode starts no thread, so thread_.get_id() matches no thread and Post never holds
  // anything.
  if (mode_ == Mode::Threaded) thread_ = std::thread([this] { Loop(); });
}

StoreWorker::~StoreWorker() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  // Loop keeps taking batches while stopping until the queue is empty, so entries are left only
  // when an outage made RunBatch give up and Loop put them back.
  if (!queue_.empty()) {
    log_(std::to_string(queue_.size()) +
         " writes to the player store were not made: it was unreachable to the end");
  }
}

void StoreWorker::Submit(Job job, std::shared_ptr<std::atomic<bool>> cancelled,
                         std::function<void()> lost) {
  if (mode_ == Mode::Inline) {
    // The job's result and `lost` are not used here, and a dropped job still counts in done_.
    if (!(cancelled && *cancelled)) job(*store_);
    ++done_;
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back({std::move(job), std::move(cancelled), std::move(lost)});
  }
  wake_.notify_one();
}

void StoreWorker::Post(std::function<void()> done) {
  // Only the worker's thread sets batching_.
  if (std::this_thread::get_id() == thread_.get_id() && batching_) {
    held_.push_back(std::move(done));
    return;
  }
  asio::post(io_, std::move(done));
}

void StoreWorker::Settle(Settlement s) {
  Submit([s = std::move(s), log = log_](PlayerStore& store) {
    switch (store.Apply(s)) {
      case StoreResult::Unreachable:
        // False fails the whole attempt; refused and duplicate settlements return true so that the
        // batch's other jobs can still commit.
        return false;
      case StoreResult::Refused:
        log("the player store refused settlement " + s.id + " (" + s.kind +
            "): " + store.lastError());
        return true;
      case StoreResult::Duplicate:
        log("settlement " + s.id + " was applied before the connection dropped; not applied again");
        return true;
      case StoreResult::Applied:
        return true;
    }
    return true;
  });
}

std::size_t StoreWorker::Finish(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(mutex_);
  drained_.wait_for(lock, limit, [this] { return queue_.empty() && running_ == 0; });
  return queue_.size() + running_;
}

std::size_t StoreWorker::queued() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.size() + running_;
}

bool StoreWorker::WaitForStore() {
  auto pause = std::chrono::duration_cast<std::chrono::milliseconds>(kFirstPause);
  for (;;) {
    {
      // A shutdown has had its time to drain the queue (Finish) by now.
      std::unique_lock<std::mutex> lock(mutex_);
      // The predicate's result is true only when stopping_ is set. Each pause comes before the
      // Reconnect it precedes.
      if (wake_.wait_for(lock, pause, [this] { return stopping_; })) return false;
    }
    if (store_->Reconnect()) return true;
    // Starting at 200 ms, the pauses run 400, 800, 1600 and 3200 ms, then stay at 5000.
    pause =
        std::min(pause * 2, std::chrono::duration_cast<std::chrono::milliseconds>(kLongestPause));
  }
}

StoreWorker::Outcome StoreWorker::TryBatch(std::vector<Entry>& batch) {
  // A retried attempt discards what the earlier attempt's jobs posted.
  held_.clear();
  batching_ = true;
  bool ok = store_->BeginBatch() == SqlStatus::Ok;
  for (Entry& e : batch) {
    if (!ok) break;
    // A cancelled entry stays in the batch, so NoteDone still counts it as done.
    if (e.cancelled && *e.cancelled) continue;
    ok = store_->BeginJob() == SqlStatus::Ok;
    e.ran = ok;
    // A job that shrugged off a lost statement still loses its batch.
    ok = ok && e.job(*store_) && !store_->batchLost();
    ok = ok && store_->EndJob() == SqlStatus::Ok;
  }
  ok = ok && store_->CommitBatch() == SqlStatus::Ok;
  batching_ = false;
  if (ok) return Outcome::Committed;
  // Whether the attempt was lost or refused is read from the store before the batch is abandoned.
  const bool lost = store_->lost() || store_->batchLost();
  store_->AbandonBatch();
  held_.clear();
  return lost ? Outcome::Lost : Outcome::Refused;
}

void StoreWorker::AnswerLost(std::vector<Entry>& batch) {
  std::vector<Entry> kept;
  for (Entry& e : batch) {
    // A run-once job that started in the lost attempt is answered and leaves the batch. For a
    // batch of 3 with one such job, its `lost` is posted, 2 entries are kept, and NoteDone(1)
    // runs.
    if (e.ran && e.lost) {
      asio::post(io_, std::move(e.lost));
    } else {
      e.ran = false;
      kept.push_back(std::move(e));
    }
  }
  if (kept.size() < batch.size()) NoteDone(batch.size() - kept.size());
  batch = std::move(kept);
}

bool StoreWorker::RunBatch(std::vector<Entry>& batch) {
  for (;;) {
    switch (TryBatch(batch)) {
      case Outcome::Committed:
        for (auto& done : held_) asio::post(io_, std::move(done));
        held_.clear();
        return true;
      case Outcome::Refused:
        // The commit itself was refused (nothing a savepoint could undo):
        // the jobs go again, one transaction each, so only the culprit fails.
        if (batch.size() > 1) return RunOneByOne(batch);
        log_("the player store refused a write: " + store_->lastError());
        return true;
      case Outcome::Lost:
        AnswerLost(batch);
        NoteLoss();
        if (!WaitForStore()) return false;
        reachable_ = true;
        recovering_ = true;
        afterLoss_ = 0;
        // Reached with mutex_ not held, because queued() takes it.
        log_("player store reachable again; applying " + std::to_string(queued()) +
             " queued writes in order");
        break;
    }
  }
}

bool StoreWorker::RunOneByOne(std::vector<Entry>& batch) {
  for (std::size_t i = 0; i < batch.size(); ++i) {
    std::vector<Entry> one;
    one.push_back(std::move(batch[i]));
    // After AnswerLost, `one` may be empty; that job was already counted, so NoteDone(0) adds
    // nothing.
    if (!RunBatch(one)) {
      // Stopping: what is left goes back to the queue.
      one.insert(one.end(), std::make_move_iterator(batch.begin() + static_cast<long>(i) + 1),
                 std::make_move_iterator(batch.end()));
      batch = std::move(one);
      return false;
    }
    NoteDone(one.size());
  }
  batch.clear();
  return true;
}

void StoreWorker::NoteLoss() {
  // Logs once per outage, because RunBatch sets reachable_ again only after a reconnect.
  if (!reachable_) return;
  reachable_ = false;
  log_("player store unreachable (" + store_->lastError() + "); play goes on, " +
       std::to_string(queued()) + " writes wait and will be retried in order");
}

void StoreWorker::NoteDone(std::size_t jobs) {
  std::lock_guard<std::mutex> lock(mutex_);
  running_ -= jobs;
  done_ += jobs;
  afterLoss_ += jobs;
  // This matches Finish's predicate.
  if (queue_.empty() && running_ == 0) {
    if (recovering_) {
      log_("player store caught up: " + std::to_string(afterLoss_) +
           " writes made since it came back");
      recovering_ = false;
    }
    drained_.notify_all();
  }
}

void StoreWorker::Loop() {
  for (;;) {
    std::vector<Entry> batch;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // A nonempty queue is still drained after stopping_ is set.
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, nothing left
      while (!queue_.empty() && batch.size() < batchLimit_) {
        batch.push_back(std::move(queue_.front()));
        queue_.pop_front();
      }
      // Set under the same lock as the pops, so queued() never misses jobs on their way from the
      // queue to the batch.
      running_ = batch.size();
    }
    if (!RunBatch(batch)) {
      std::lock_guard<std::mutex> lock(mutex_);
      // Counted as not written; back in their place for the log.
      for (auto it = batch.rbegin(); it != batch.rend(); ++it) queue_.push_front(std::move(*it));
      // Finish waits on running_ too, so a waiter would otherwise stay blocked until its limit.
      running_ = 0;
      drained_.notify_all();
      return;
    }
    NoteDone(batch.size());
  }
}

}  // namespace vorlan::server
