// A player known to the server: a logged-in human (with or without a live
// connection) or a bot, and where they sit.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "server/connection.h"
#include "server/player_store.h"

namespace vorlan::server {

class Table;

// The token is 16 bits, fixed by the wire: guesses are counted instead.
inline constexpr int kMaxWrongReconnects = 5;

struct Player {
  Account account;
  // The account as the store has it, or will once the queued settlements
  // are made: what the next settlement adds is `account` less this.
  Account stored;
  bool bot = false;
  std::shared_ptr<Connection> conn;  // null for bots and while disconnected
  uint16_t token = 0;                // session token, in every frame sent
  std::string keyNonce;              // of the key that opened the session; reconnects must carry it

  Table* table = nullptr;
  int seat = -1;
  bool ready = false;
  // Gone during a hand (left, dropped, or ended by the admin): the seat plays
  // on without them and is freed when the hand is over.
  bool gone = false;
  bool mayReconnect = false;  // gone because the connection dropped
  // Reconnect requests for this seat with a wrong token or hand number in
  // the running hand; at kMaxWrongReconnects the seat plays on by itself.
  int wrongReconnects = 0;
  // Frames for a dropped player, delivered when they reconnect. A vector:
  // empty, it holds no memory (a deque holds a node and a map from the start).
  std::vector<Frame> missed;
  std::chrono::steady_clock::time_point lastChat{};
};

}  // namespace vorlan::server
