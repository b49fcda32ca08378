// One table client per user: an exclusive lock on <runtime>/instance.lock.
#pragma once

#include <string>

namespace vorlan {

class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  // True when this process now holds the lock; false when another does (or
  // the runtime folder is unusable).
  bool Acquire(const std::string& path);

 private:
  int fd_ = -1;
};

}  // namespace vorlan
