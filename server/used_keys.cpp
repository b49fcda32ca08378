/*
 * Add drops entries due before now, then records a new nonce; a repeat keeps its first forget
 * time.
 */
#include "server/used_keys.h"

namespace vorlan::server {

void UsedKeys::Add(const std::string& nonce, int64_t forgetAt, int64_t now) {
  while (!byTime_.empty() && byTime_.begin()->first < now) {
    nonces_.erase(byTime_.begin()->second);
    byTime_.erase(byTime_.begin());
  }
  if (auto [at, added] = nonces_.insert(nonce); added) byTime_.emplace(forgetAt, at);
}

}  // namespace vorlan::server
