/*
 * Turns the command line into a ServerOptions. ParseOptions walks the arguments and handles the
 * value-less flags itself. It looks every other option up in the table ValueOptions builds, whose
 * setters parse the following argument straight into the ServerOptions being filled. ParseNumber,
 * SplitHostPort and ValidServerName do the checking, and UsageText describes the same options and
 * defaults. Required options are checked only once the whole line is read, so options may come in
 * any order.
 */
#include "server/options.h"

#include "server/admin_door.h"
#include "server/server_registry.h"

#include <charconv>
#include <functional>
#include <map>

namespace vorlan::server {
namespace {

template <typename T>
bool ParseNumber(const std::string& text, T min, T max, T* out) {
  // from_chars takes no '+', no leading whitespace and no base prefix. The whole text must be
  // consumed and the value must lie within [min, max], so "50x", " 50" and "" all fail. On failure
  // *out keeps its old value.
  T v{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < min || v > max) return false;
  *out = v;
  return true;
}

}  // namespace

bool SplitHostPort(const std::string& text, std::string* host, uint16_t* port) {
  // The last colon splits, so "::1:8080" gives host "::1" and port 8080. ":8080" is refused for
  // its empty host, an empty port fails in ParseNumber, and port 0 is accepted.
  auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  *host = text.substr(0, colon);
  return ParseNumber<uint16_t>(text.substr(colon + 1), 0, 65535, port);
}

std::string AdvertisedAddress(const ServerOptions& options, uint16_t boundPort) {
  if (!options.publicAddress.empty()) return options.publicAddress;
  asio::error_code ec;
  const asio::ip::address listen = asio::ip::make_address(options.host, ec);
  if (!ec && listen.is_unspecified()) return {};
  return JoinAddress(options.host, boundPort);
}

bool ValidServerName(const std::string& name) {
  // Only ASCII letters and digits pass, since any byte of a multi-byte UTF-8 character falls
  // outside every range checked.
  if (name.empty() || name.size() > 64) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_' || c == '.';
    if (!ok) return false;
  }
  return true;
}

namespace {

// The options that tie a server to its player store and to the others
// sharing it.
std::string StoreOptionsText() {
  return "  --db FILE|URI           player store: a SQLite file (default\n"
         "                          $XDG_DATA_HOME/vorlan-server/players.db), or a postgresql:// URI for\n"
         "                          one store shared by several servers (passwords: ~/.pgpass, not the URI)\n"
         "  --public-address HOST:PORT  the address a lobby hands to clients for this server, listed\n"
         "                          in the store's servers table (default: the --listen address; give it\n"
         "                          when listening on 0.0.0.0 or ::, or behind NAT; without it such a\n"
         "                          server is not listed, see docs/store.md)\n"
         "  --name NAME             this server's lasting name in the store (letters, digits, - _ .):\n"
         "                          it finds the hands it was running under it after a restart and holds\n"
         "                          its seat leases under it; default: drawn once and kept in name-PORT\n"
         "                          beside the SQLite store (for PostgreSQL: in\n"
         "                          $XDG_DATA_HOME/vorlan-server/); none is kept with port 0\n"
         "  --no-journal            do not journal running hands; a restart then ends them\n"
         "  --resume-wait N         seconds a hand resumed after a restart waits for each player to\n"
         "                          come back before the server plays for them (default 65)\n";
}

// How to replace a running server without ending its hands.
std::string UpgradeText() {
  return "Upgrading with no hand lost: start the new binary's server with the same --listen, --db,\n"
         "--secret-file and --name (or the same data folder) within a minute of stopping the old one\n"
         "with SIGTERM. The old one stops accepting, writes its journal and exits; the new one resumes\n"
         "the hands in play, and their players come back by themselves (they retry for about 63 s).\n"
         "Players between hands return to the lobby.\n";
}

}  // namespace

std::string UsageText() {
  // The defaults quoted here match the initializers in ServerOptions, so a change to one needs the
  // other changed too.
  return "usage: vorlan-server --listen HOST:PORT --secret-file FILE [--db FILE] [options]\n"
         "\n"
         "  --listen HOST:PORT      address to accept clients on (default 127.0.0.1, port required;\n"
         "                          0 picks a free port, printed on start)\n"
         "  --secret-file FILE      secret for session keys: the file's bytes, one trailing newline dropped;\n"
         "                          at least 32 bytes, mode 0600 (head -c 32 /dev/urandom > F; chmod 600 F)\n" +
         StoreOptionsText() +
         "  --bots                  fill free seats with bots\n"
         "  --bot-delay-ms N        delay before bots sit down and before each bot action (default 1500)\n"
         "  --bot-phrase-odds N     a bot says a canned phrase after one play in N (default 8)\n"
         "  --turn-seconds N        turn length announced to clients (default 20)\n"
         "  --timeouts N            timed-out turns before a client plays for itself (default 3)\n"
         "  --room TEXT             room name in the welcome notice (default 天津卫)\n"
         "  --grace-ms N            grace after a turn before the server acts for a player (default 3000)\n"
         "  --ready-seconds N       wait for ready before dealing anyway (default 15)\n"
         "  --idle-seconds N        drop a connection silent this long (default 300)\n"
         "  --login-seconds N       drop a connection that has not logged in by then (default 10)\n"
         "  --key-lifetime N        seconds a session key may open a session after it was issued\n"
         "                          (default 120); each key opens one session (docs/keys.md)\n"
         "  --start-gold N          gold of a new account (default 10000)\n"
         "  --stake N               room base stake (default 100)\n"
         "  --min-gold N            players below this after a game are put out (default 1500)\n"
         "  --fee N                 table fee per game (default 10)\n"
         "  --wealth N              wealth multiplier (default 1)\n"
         "  --item-chance N         chances in a hundred that a player wins a store item after a\n"
         "                          game (default 25)\n"
         "  --ad-url URL            advertisement address sent in the login reply\n"
         "  --admin PATH|HOST:PORT|off  admin line interface (commands in docs/admin.md): a Unix socket\n"
         "                          at PATH, or TCP on a loopback address only, or none; default: the\n"
         "                          socket $XDG_RUNTIME_DIR/vorlan-server/admin-PORT.sock (mode 0600)\n"
         "  --max-connections N     connections held at once (default 4096, lowered to what the file\n"
         "                          descriptor limit allows; a value given here that does not fit is refused)\n"
         "  --max-per-address N     connections held at once from one IPv4 address or one IPv6 /64\n"
         "                          (default 64; raise it for many players behind one NAT)\n"
         "  --max-frames-per-second N  frames a connection may send per second; twice that at once\n"
         "                          after a pause; a connection over it is closed (default 50, 0: none)\n"
         "  --max-invalid-frames N  frames of a type no client sends before the connection is closed\n"
         "                          (default 20, 0: none)\n"
         "  --max-queued-frames N   frames held for a client that does not read before dropping it (default 512)\n"
         "  --send-buffer N         socket send buffer per client in bytes (default: the system's)\n"
         "  --nickname ACCOUNT=TEXT  store TEXT as the account's nickname, creating the account when\n"
         "                          new (repeatable); without one a player is shown by account name\n"
         "  --seed N                repeatable deals for tests and benchmarks: every deal becomes\n"
         "                          predictable (default: the system's cryptographic generator)\n"
         "  --verbose               log every session event\n"
         "  --help                  this text\n"
         "\n" +
         UpgradeText();
}

namespace {

using ValueSetter = std::function<bool(const std::string&)>;

// A number from `min` to `max`.
template <typename T>
ValueSetter Number(T min, T max, T* out) {
  // The lambda copies the bounds and the pointer, so out must outlive the setter.
  return [min, max, out](const std::string& v) { return ParseNumber(v, min, max, out); };
}

// Text kept as given; good when its length is from `minSize` to `maxSize`.
ValueSetter Text(std::string* out, std::size_t minSize, std::size_t maxSize = std::string::npos) {
  // The value is stored even when its length is out of range; ParseOptions then fails as a whole
  // and discards it. --room and --ad-url pass 0, so an empty value is good for them.
  return [out, minSize, maxSize](const std::string& v) {
    *out = v;
    return v.size() >= minSize && v.size() <= maxSize;
  };
}

// HOST:PORT for clients to dial: a name or numeric address (IPv6 in
// brackets), a port from 1; nothing a lobby could not hand on as one field.
bool ParsePublicAddress(const std::string& v, ServerOptions* o) {
  std::string host;
  int port = 0;
  if (!SplitAddress(v, &host, &port)) return false;
  // Rejects space, control bytes, DEL, every non-ASCII byte, '$' and '/' in the host.
  // publicAddress is written only after every check passes.
  for (unsigned char c : host) {
    if (c <= 0x20 || c >= 0x7f || c == '$' || c == '/') return false;
  }
  o->publicAddress = JoinAddress(host, port);
  return true;
}

// ACCOUNT=TEXT, neither part empty.
bool AddNickname(const std::string& v, ServerOptions& o) {
  const auto eq = v.find('=');
  // The first '=' splits, so the nickname may hold '=': "alice=a=b" gives account "alice" and
  // nickname "a=b", while "=x", "x=" and "x" fail.
  if (eq == std::string::npos || eq == 0 || eq + 1 == v.size()) return false;
  // Each use appends in command-line order, so --nickname is the one value option that does not
  // overwrite on repeat.
  o.nicknames.emplace_back(v.substr(0, eq), v.substr(eq + 1));
  return true;
}

// The options that take a value, each with what it sets in `o`. A setter
// says whether its value was good and may say why not in *error.
std::map<std::string, ValueSetter> ValueOptions(ServerOptions& o, bool& haveListen,
                                                std::string* error) {
  // 10^12, the upper bound shared by --start-gold and --min-gold.
  constexpr int64_t kMaxGold = 1'000'000'000'000;
  // The setters hold references to o and haveListen and a copy of error, so the map may be used
  // only while those live. ParseOptions builds it beside the ServerOptions it fills.
  return {
      {"--listen",
       [&o, &haveListen](const std::string& v) {
         // The flag reflects the last --listen seen; a failed parse ends ParseOptions anyway.
         return haveListen = SplitHostPort(v, &o.host, &o.port);
       }},
      {"--secret-file", Text(&o.secretFile, 1)},
      {"--public-address", [&o](const std::string& v) { return ParsePublicAddress(v, &o); }},
      {"--db", Text(&o.dbPath, 1)},
      {"--bot-delay-ms", Number(0, 600000, &o.botDelayMs)},
      {"--bot-phrase-odds", Number(1, 1000, &o.botPhraseOdds)},
      {"--turn-seconds", Number(2, 255, &o.turnSeconds)},
      {"--timeouts", Number(0, 254, &o.timeouts)},
      {"--room", Text(&o.room, 0)},
      {"--grace-ms", Number(0, 600000, &o.graceMs)},
      {"--ready-seconds", Number(1, 3600, &o.readySeconds)},
      {"--idle-seconds", Number(1, 86400, &o.idleSeconds)},
      {"--login-seconds", Number(1, 3600, &o.loginSeconds)},
      {"--key-lifetime", Number(1, 86400, &o.keyLifetimeSeconds)},
      {"--start-gold", Number<int64_t>(0, kMaxGold, &o.startGold)},
      {"--item-chance", Number(0, 100, &o.itemPercent)},
      {"--stake", Number<uint32_t>(1, 100'000'000, &o.stake)},
      {"--min-gold", Number<int64_t>(0, kMaxGold, &o.minGold)},
      {"--fee", Number<int64_t>(0, 1'000'000'000, &o.fee)},
      {"--wealth", Number<uint32_t>(1, 1000, &o.wealth)},
      {"--ad-url", Text(&o.adUrl, 0, 99)},
      {"--admin",
       [&o, error](const std::string& v) {
         o.adminListen = v;
         // Only this setter writes its own reason into *error. The parsed address itself is
         // dropped here and only its validity is kept.
         return ParseAdminAddress(v, error).has_value();
       }},
      {"--max-connections",
       [&o](const std::string& v) {
         // Set before the value is checked. FitConnections uses it to refuse, rather than lower, a
         // cap that does not fit.
         o.maxConnectionsGiven = true;
         return ParseNumber(v, 1, 1'000'000, &o.maxConnections);
       }},
      {"--max-per-address", Number(1, 1'000'000, &o.maxPerAddress)},
      {"--max-frames-per-second", Number(0, 1'000'000, &o.maxFramesPerSecond)},
      {"--max-invalid-frames", Number(0, 1'000'000, &o.maxInvalidFrames)},
      {"--max-queued-frames", Number(1, 1'000'000, &o.maxQueuedFrames)},
      {"--send-buffer", Number(0, 64 << 20, &o.sendBufferBytes)},
      {"--nickname", [&o](const std::string& v) { return AddNickname(v, o); }},
      {"--seed", Number<uint32_t>(0, UINT32_MAX, &o.seed)},
      {"--name",
       [&o](const std::string& v) {
         // A name given here stops main from drawing or reading the one it keeps per port in the
         // data folder.
         o.serverName = v;
         return ValidServerName(v);
       }},
      {"--resume-wait", Number(1, 3600, &o.resumeWaitSeconds)},
  };
}

// What the server cannot start without; nullptr when it was all given.
const char* MissingRequired(const ServerOptions& o, bool haveListen) {
  // --secret-file can be empty here only if it was never given, since its setter requires at least
  // one byte.
  if (!haveListen) return "--listen HOST:PORT is required";
  if (o.secretFile.empty()) return "--secret-file FILE is required";
  return nullptr;
}

}  // namespace

std::optional<ServerOptions> ParseOptions(const std::vector<std::string>& args, std::string* error,
                                          bool* help) {
  ServerOptions o;
  *help = false;
  bool haveListen = false;
  // Built once per call. The flags without a value (--help, -h, --bots, --no-journal, --verbose)
  // are not in it, so they are matched first.
  const std::map<std::string, ValueSetter> withValue = ValueOptions(o, haveListen, error);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Returns at once: arguments after --help, even unknown ones, are never looked at, and any
    // before it are already applied to o.
    if (a == "--help" || a == "-h") {
      *help = true;
      return o;
    }
    if (a == "--bots") {
      o.bots = true;
      continue;
    }
    if (a == "--no-journal") {
      o.journal = false;
      continue;
    }
    if (a == "--verbose") {
      o.verbose = true;
      continue;
    }
    // A value option takes the next argument whatever it is, so "--db --bots" sets dbPath to
    // "--bots". A repeated option overwrites its earlier value.
    auto it = withValue.find(a);
    if (it == withValue.end()) {
      *error = "unknown option " + a;
      return std::nullopt;
    }
    // A value option given as the last argument fails here rather than reading past the end of
    // args.
    if (i + 1 >= args.size()) {
      *error = a + " needs a value";
      return std::nullopt;
    }
    // Cleared so that the generic "bad value" message is used only when the setter wrote no reason
    // of its own.
    error->clear();
    if (!it->second(args[++i])) {
      if (error->empty()) *error = "bad value for " + a;
      return std::nullopt;
    }
  }
  if (const char* missing = MissingRequired(o, haveListen)) {
    *error = missing;
    return std::nullopt;
  }
  // Every option given is applied over the ServerOptions defaults, in order.
  return o;
}

}  // namespace vorlan::server
