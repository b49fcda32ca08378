// The server's settings, from the command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorlan::server {

struct ServerOptions {
  std::string host = "127.0.0.1";
  uint16_t port = 0;
  std::string secretFile;
  std::string dbPath;          // empty: the default under $XDG_DATA_HOME
  bool bots = false;
  int botDelayMs = 1500;       // before bots sit down, and before each bot action
  int botPhraseOdds = 8;       // a bot says a canned phrase after one play in this many
  int turnSeconds = 20;        // announced in every play report
  int timeouts = 3;            // timed-out turns before a client plays for itself
  std::string room = "天津卫";
  int graceMs = 3000;          // added to a turn before the server acts for a player
  int readySeconds = 15;       // between hands, before the next deal goes out anyway
  int idleSeconds = 300;       // a connection silent this long is dropped
  int loginSeconds = 10;       // a connection must log in within this time
  int keyLifetimeSeconds = 120; // a session key older than this opens no session
  int64_t startGold = 10000;
  uint32_t stake = 100;
  int64_t minGold = 1500;      // below this after a game, a player is put out
  int64_t fee = 10;            // table fee per game
  int itemPercent = 25;        // chances in a hundred that a seat wins an item after a game
  uint32_t wealth = 1;         // wealth multiplier shown at every table
  std::string adUrl;
  std::string publicAddress;   // --public-address: HOST:PORT clients dial; empty: the --listen one
  std::string adminListen;     // --admin: a socket path, loopback HOST:PORT or "off"; empty: the default socket
  int maxConnections = 4096;
  bool maxConnectionsGiven = false;  // on the command line, rather than the default
  int maxPerAddress = 64;      // connections held at once from one address
  int maxFramesPerSecond = 50; // per connection, steady; twice that may come at once
  int maxInvalidFrames = 20;   // frames of a type no client sends, before the connection is closed
  int maxQueuedFrames = 512;   // frames held for a peer that does not read
  int sendBufferBytes = 0;     // socket send buffer per client; 0 = the system's
  uint32_t seed = 0;           // 0: random
  // The name this server keeps across restarts: the owner of its journaled
  // hands and its seat leases. Empty: kept in the data folder per port.
  std::string serverName;
  bool journal = true;         // running hands journaled in the store, resumed after a restart
  int resumeWaitSeconds = 65;  // a resumed hand waits this long for its players to come back
  bool verbose = false;
  // --nickname ACCOUNT=TEXT, written to the player store at start-up.
  std::vector<std::pair<std::string, std::string>> nicknames;
};

// Parses argv. On failure returns nullopt with `error` set; with --help sets
// `help` and returns the defaults.
std::optional<ServerOptions> ParseOptions(const std::vector<std::string>& args, std::string* error, bool* help);
std::string UsageText();

// The address this server lists in the store's servers table for clients
// to dial: --public-address, else the --listen host with the port bound.
// Empty when it listens on every address (0.0.0.0, ::) and no public one
// was given: no one address would be right to list.
std::string AdvertisedAddress(const ServerOptions& options, uint16_t boundPort);

// "HOST:PORT" with a loopback or numeric host; false when malformed.
bool SplitHostPort(const std::string& text, std::string* host, uint16_t* port);

// A server name: 1 to 64 letters, digits, '-', '_' or '.'.
bool ValidServerName(const std::string& name);

}  // namespace vorlan::server
