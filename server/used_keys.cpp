#include "server/used_keys.h"

namespace vorlan::server {

void UsedKeys::Add(const std::string& nonce, int64_t forgetAt, int64_t now) {
  while (!byTime_.empty() && byTime_.begin()->first < now) {
    nonces_.erase(byTime_.begin()->second);
    byTime_.erase(byTime_.begin());
  }
  if (nonces_.insert(nonce).second) byTime_.emplace(forgetAt, nonce);
}

}  // namespace vorlan::server
