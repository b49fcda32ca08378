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
  if (mode_ == Mode::Threaded) thread_ = std::thread([this] { Loop(); });
}

StoreWorker::~StoreWorker() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  if (!queue_.empty()) {
    log_(std::to_string(queue_.size()) +
         " writes to the player store were not made: it was unreachable to the end");
  }
}

void StoreWorker::Submit(Job job, std::shared_ptr<std::atomic<bool>> cancelled) {
  if (mode_ == Mode::Inline) {
    if (!(cancelled && *cancelled)) job(*store_);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back({std::move(job), std::move(cancelled)});
  }
  wake_.notify_one();
}

void StoreWorker::Settle(Settlement s) {
  Submit([s = std::move(s), log = log_](PlayerStore& store) {
    switch (store.Apply(s)) {
      case StoreResult::Unreachable:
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
  drained_.wait_for(lock, limit, [this] { return queue_.empty() && !running_; });
  return queue_.size() + (running_ ? 1 : 0);
}

std::size_t StoreWorker::queued() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.size() + (running_ ? 1 : 0);
}

bool StoreWorker::WaitForStore() {
  auto pause = std::chrono::duration_cast<std::chrono::milliseconds>(kFirstPause);
  for (;;) {
    {
      // A shutdown has had its time to drain the queue (Finish) by now.
      std::unique_lock<std::mutex> lock(mutex_);
      if (wake_.wait_for(lock, pause, [this] { return stopping_; })) return false;
    }
    if (store_->Reconnect()) return true;
    pause =
        std::min(pause * 2, std::chrono::duration_cast<std::chrono::milliseconds>(kLongestPause));
  }
}

void StoreWorker::Loop() {
  bool recovering = false;    // back after a loss, queue not yet empty
  std::size_t afterLoss = 0;  // jobs run since the store came back
  for (;;) {
    Entry entry;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, nothing left
      entry = std::move(queue_.front());
      queue_.pop_front();
      running_ = true;
    }
    while (!(entry.cancelled && *entry.cancelled) && !entry.job(*store_)) {
      // Unreachable: this job first, once the database is back.
      if (reachable_) {
        reachable_ = false;
        log_("player store unreachable (" + store_->lastError() + "); play goes on, " +
             std::to_string(queued()) + " writes wait and will be retried in order");
      }
      if (!WaitForStore()) {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_front(std::move(entry));  // counted as not written
        running_ = false;
        drained_.notify_all();
        return;
      }
      reachable_ = true;
      recovering = true;
      afterLoss = 0;
      log_("player store reachable again; applying " + std::to_string(queued()) +
           " queued writes in order");
    }
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
    ++afterLoss;
    if (queue_.empty()) {
      if (recovering) {
        log_("player store caught up: " + std::to_string(afterLoss) +
             " writes made since it came back");
        recovering = false;
      }
      drained_.notify_all();
    }
  }
}

}  // namespace vorlan::server
