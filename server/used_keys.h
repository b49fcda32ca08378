// Keys that have opened a session, remembered until they would be refused
// for their age anyway: a key opens one session, however often it is sent.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace vorlan::server {

class UsedKeys {
 public:
  bool Contains(const std::string& nonce) const { return nonces_.count(nonce) != 0; }
  // Remembers `nonce` until `forgetAt` (Unix seconds) and forgets every
  // nonce whose time has come by `now`.
  void Add(const std::string& nonce, int64_t forgetAt, int64_t now);
  std::size_t size() const { return nonces_.size(); }

 private:
  std::set<std::string> nonces_;
  // When each is forgotten; the nonce itself is kept once, in nonces_.
  std::multimap<int64_t, std::set<std::string>::const_iterator> byTime_;
};

}  // namespace vorlan::server
