// Two vorlan-server programs on one PostgreSQL store, with bots and players
// on both, through everything a shared store lives through: an account seated
// on one is refused on the other; the database restarts between hands; one
// server alone is cut off long enough that the other seats one of its
// players, and lets that seat go once it is back; one server is killed and
// its players sit down on the other once its leases run out. At the end the
// store adds up: gold, items and game settlements.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>

#include "auto_player.h"
#include "harness.h"
#include "store_engines.h"
#include "unix_forwarder.h"

namespace vorlan::server::testing {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::seconds;

constexpr int64_t kStartGold = 5000;

// Polls `done` every `every` for up to `limit`; true once it holds.
bool WaitUntil(const std::function<bool()>& done, Clock::duration limit, Ms every = Ms(100)) {
  const auto end = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(every);
  }
  return true;
}

double SecondsSince(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// The folder of the cluster's socket, from its URI (…?host=DIR&user=…).
std::string SocketDir(const std::string& uri) {
  const auto at = uri.find("host=") + 5;
  return uri.substr(at, uri.find('&', at) - at);
}

// The socket's own name in that folder (.s.PGSQL.PORT, the port whatever
// the cluster was started with); empty when there is none.
std::string SocketName(const std::string& dir) {
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(".s.PGSQL.", 0) == 0 && name.find(".lock") == std::string::npos) return name;
  }
  return {};
}

class PostgresTwoServers : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = vorlan::testing::PostgresCluster::SkipReason(); !why.empty())
      GTEST_SKIP() << why;
    std::string error;
    direct = FreshStore("Postgres", &error);
    ASSERT_FALSE(direct.empty()) << error;
    cluster = SharedCluster(&error);
    // A reaches the database only through a forwarder the test can cut.
    const std::string socketName = SocketName(SocketDir(direct));
    ASSERT_FALSE(socketName.empty()) << "no socket in " << SocketDir(direct);
    forwarder = std::make_unique<UnixForwarder>((dir.path / socketName).string(),
                                                SocketDir(direct) + "/" + socketName);
    ASSERT_TRUE(forwarder->ok());
    std::string throughForwarder = direct;
    throughForwarder.replace(throughForwarder.find("host=") + 5, SocketDir(direct).size(),
                             dir.path.string());
    a = Start(throughForwarder);
    b = Start(direct);
    ASSERT_NE(a->port(), 0) << a->Errors();
    ASSERT_NE(b->port(), 0) << b->Errors();
  }

  std::unique_ptr<ServerProgram> Start(const std::string& uri) {
    ServerProgram::Setup setup;
    setup.args =
        ProgramArgs(dir, {"--db", uri, "--bots", "--bot-delay-ms", "40", "--turn-seconds", "2",
                          "--grace-ms", "500", "--ready-seconds", "2", "--start-gold",
                          std::to_string(kStartGold), "--min-gold", "0", "--item-chance", "50"});
    auto server = std::make_unique<ServerProgram>(setup);
    server->Started(Ms(15000));
    return server;
  }

  std::unique_ptr<AutoPlayer> Seat(ServerProgram& server, const std::string& account) {
    return std::make_unique<AutoPlayer>(server.port(), account, kProgramSecret);
  }

  // Logs `account` in on `server` every half second until it is seated
  // there (at most 45 s).
  bool SeatOnceFree(ServerProgram& server, const std::string& account,
                    std::unique_ptr<AutoPlayer>* seated) {
    return WaitUntil(
        [&] {
          auto next = Seat(server, account);
          if (next->seated()) *seated = std::move(next);
          return *seated != nullptr;
        },
        seconds(45), Ms(500));
  }

  // Everyone in `players` sees `more` games end beyond what they had.
  bool GamesGoOn(const std::vector<AutoPlayer*>& players, int more, Clock::duration limit) {
    std::vector<std::size_t> had;
    for (AutoPlayer* p : players) had.push_back(p->games().size());
    return WaitUntil(
        [&] {
          for (std::size_t i = 0; i < players.size(); ++i) {
            if (players[i]->games().size() < had[i] + more) return false;
          }
          return true;
        },
        limit);
  }

  // The database's game settlements that name `account`.
  int64_t GamesInStore(const std::string& account) {
    std::string error;
    auto db = OpenPostgres(direct, &error);
    SqlResult r;
    if (!db || db->Run("SELECT COUNT(*) FROM settlements s JOIN ledger l ON l.settlement = s.id"
                       " WHERE s.kind = 'game' AND l.account = $1",
                       {account}, &r) != SqlStatus::Ok) {
      return -1;
    }
    return std::stoll(r.rows[0][0]);
  }

  void RestartDatabaseBetweenHands(AutoPlayer& x1, const std::vector<AutoPlayer*>& everyone);
  void CutOffAUntilBSeats(AutoPlayer& dupOnA, std::unique_ptr<AutoPlayer>* dupOnB);
  void KillAUntilBSeats(AutoPlayer& x1OnA, std::unique_ptr<AutoPlayer>* x1OnB);
  void CheckTheStoreAddsUp(const std::map<std::string, std::vector<AutoPlayer::Game>>& seen);

  TempDir dir;
  std::string direct;
  vorlan::testing::PostgresCluster* cluster = nullptr;
  std::unique_ptr<UnixForwarder> forwarder;
  std::unique_ptr<ServerProgram> a, b;
};

// The database stops right after a hand and stays away until every table
// has ended a game without it; both servers say so and catch up.
void PostgresTwoServers::RestartDatabaseBetweenHands(AutoPlayer& x1,
                                                     const std::vector<AutoPlayer*>& everyone) {
  const int hands = x1.handsOver();
  ASSERT_TRUE(WaitUntil([&] { return x1.handsOver() > hands; }, seconds(30)));
  ASSERT_TRUE(cluster->Stop());
  const auto stopped = Clock::now();
  EXPECT_TRUE(GamesGoOn(everyone, 1, seconds(60))) << "play stopped with the database";
  std::printf("database away for %.1f s\n", SecondsSince(stopped));
  std::string error;
  ASSERT_TRUE(cluster->Start(&error)) << error;
  for (ServerProgram* server : {a.get(), b.get()}) {
    EXPECT_TRUE(WaitUntil(
        [&] { return server->Errors().find("player store caught up") != std::string::npos; },
        seconds(40)))
        << server->Errors();
    const std::string log = server->Errors();
    EXPECT_NE(log.find("player store unreachable"), std::string::npos) << log;
    EXPECT_NE(log.find("player store reachable again"), std::string::npos) << log;
  }
  EXPECT_TRUE(GamesGoOn(everyone, 1, seconds(60))) << "play goes on after the restart";
}

// A alone loses the database. Its leases run out and B seats dup, while
// A's tables play on; once A is back its heartbeat finds dup on B, and A
// ends dup's session there.
void PostgresTwoServers::CutOffAUntilBSeats(AutoPlayer& dupOnA,
                                            std::unique_ptr<AutoPlayer>* dupOnB) {
  forwarder->Cut();
  const auto cut = Clock::now();
  EXPECT_FALSE(Seat(*b, "dup")->seated()) << "A's lease still runs";
  EXPECT_TRUE(SeatOnceFree(*b, "dup", dupOnB));
  ASSERT_TRUE(*dupOnB) << "B never seated dup while A was cut off";
  const double took = SecondsSince(cut);
  std::printf("dup seated on B %.1f s after A lost the database\n", took);
  EXPECT_LE(took, 30.0) << "15 s past A's last heartbeat, with room for a slow machine";
  EXPECT_FALSE(dupOnA.ended()) << "A keeps its players while it cannot reach the store";
  const int deals = dupOnA.deals();
  EXPECT_TRUE(WaitUntil([&] { return dupOnA.deals() > deals; }, seconds(30))) << "A plays on";

  forwarder->Restore();
  const auto back = Clock::now();
  EXPECT_TRUE(WaitUntil([&] { return dupOnA.ended().has_value(); }, seconds(40)))
      << "A kept a second seat for dup: " << a->Errors();
  std::printf("A ended dup's session %.1f s after it could reach the database again\n",
              SecondsSince(back));
  EXPECT_TRUE(WaitUntil([&] { return dupOnA.closed(); }, seconds(10)))
      << "A closed dup's connection";
  EXPECT_NE(a->Errors().find("dup is seated on another server now"), std::string::npos)
      << a->Errors();
  EXPECT_EQ(b->Errors().find("seated on another server now"), std::string::npos) << b->Errors();
}

// SIGKILL A between its games' ends (its last game is in the store); x1 is
// refused on B at once and seated once A's lease has run out.
void PostgresTwoServers::KillAUntilBSeats(AutoPlayer& x1OnA, std::unique_ptr<AutoPlayer>* x1OnB) {
  ASSERT_TRUE(WaitUntil(
      [&] {
        return x1OnA.handInGame() == 1 &&
               GamesInStore("x1") == static_cast<int64_t>(x1OnA.games().size());
      },
      seconds(60)));
  a->Signal(SIGKILL);
  const auto killed = Clock::now();
  ASSERT_TRUE(a->Wait(Ms(5000)));
  x1OnA.Stop();
  EXPECT_FALSE(Seat(*b, "x1")->seated()) << "A's lease still runs";
  EXPECT_TRUE(SeatOnceFree(*b, "x1", x1OnB));
  ASSERT_TRUE(*x1OnB) << "B never seated x1 after A was killed";
  const double took = SecondsSince(killed);
  std::printf("x1 seated on B %.1f s after A was killed\n", took);
  EXPECT_LE(took, 25.0) << "15 s past A's last heartbeat, with room for a slow machine";
}

// The store after it all, read from the database: every account's gold is
// its start plus its ledger, the props it holds are the ones its ledger
// gave, every game a player saw end is settled once with the gold and prop
// the table announced, and no settlement is there twice.
void PostgresTwoServers::CheckTheStoreAddsUp(
    const std::map<std::string, std::vector<AutoPlayer::Game>>& seen) {
  std::string error;
  auto store = PlayerStore::Open(direct, &error);
  ASSERT_TRUE(store) << error;
  EXPECT_EQ(store->Audit(), std::vector<std::string>{});
  auto db = OpenPostgres(direct, &error);
  ASSERT_TRUE(db) << error;
  auto rows = [&](const char* sql, const std::vector<SqlValue>& params) {
    SqlResult r;
    EXPECT_EQ(db->Run(sql, params, &r), SqlStatus::Ok) << sql << ": " << db->LastError();
    return r.rows;
  };
  auto one = [&](const char* sql, const std::vector<SqlValue>& params = {}) {
    const auto r = rows(sql, params);
    return r.empty() || r[0].empty() ? std::string("?") : r[0][0];
  };
  EXPECT_EQ(one("SELECT SUM(gold) FROM accounts"), one("SELECT SUM(gold) FROM ledger"))
      << "the gold over all accounts is what the settlements moved";
  EXPECT_EQ(one("SELECT COUNT(*) - COUNT(DISTINCT id) FROM settlements"), "0");
  EXPECT_EQ(one("SELECT COUNT(*) FROM ledger l LEFT JOIN settlements s ON s.id = l.settlement"
                " WHERE s.id IS NULL"),
            "0")
      << "every ledger row belongs to a settlement";
  for (const auto& [account, games] : seen) {
    SCOPED_TRACE(account);
    const int64_t moved = std::stoll(
        one("SELECT COALESCE(SUM(gold), 0) FROM ledger WHERE account = $1 AND settlement <> $2",
            {account, "open:" + account}));
    EXPECT_EQ(one("SELECT gold FROM accounts WHERE name = $1", {account}),
              std::to_string(kStartGold + moved));
    std::map<int, int> given;
    for (const auto& r : rows("SELECT item, COUNT(*) FROM ledger WHERE account = $1 AND item > 0"
                              " GROUP BY item",
                              {account})) {
      given[std::stoi(r[0])] = std::stoi(r[1]);
    }
    EXPECT_EQ(store->Items(account), given);
    for (const AutoPlayer::Game& g : games) {
      const auto settled = rows(
          "SELECT l.gold, l.item FROM settlements s JOIN ledger l ON l.settlement = s.id"
          " WHERE s.kind = 'game' AND s.hand = $1 AND l.account = $2",
          {int64_t{g.hand}, account});
      EXPECT_EQ(
          settled,
          (std::vector<std::vector<std::string>>{{std::to_string(g.gold), std::to_string(g.item)}}))
          << "the game that ended with hand " << g.hand;
    }
    // A session the server ended (dup's on A, every one on B at its stop)
    // may end with a game the player did not see: its seat played the
    // hand out, or the results were still on their way. One at most.
    const auto inStore = static_cast<std::size_t>(GamesInStore(account));
    EXPECT_GE(inStore, games.size());
    EXPECT_LE(inStore, games.size() + (account == "dup" ? 2 : 1));
  }
}

TEST_F(PostgresTwoServers, OneStoreThroughARestartACutAndAKill) {
  const auto began = Clock::now();
  auto x1 = Seat(*a, "x1");
  auto dup = Seat(*a, "dup");
  auto y1 = Seat(*b, "y1");
  for (AutoPlayer* p : {x1.get(), dup.get(), y1.get()}) {
    ASSERT_TRUE(p->seated()) << p->account() << "\n" << a->Errors() << b->Errors();
  }
  EXPECT_EQ(Seat(*b, "dup")->login(), kLoginStartFailed) << "seated on A, refused on B";
  ASSERT_TRUE(GamesGoOn({x1.get(), dup.get(), y1.get()}, 1, seconds(60)));

  RestartDatabaseBetweenHands(*x1, {x1.get(), dup.get(), y1.get()});
  ASSERT_FALSE(HasFatalFailure());
  std::unique_ptr<AutoPlayer> dupOnB;
  CutOffAUntilBSeats(*dup, &dupOnB);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(GamesGoOn({x1.get(), dupOnB.get(), y1.get()}, 1, seconds(60)))
      << "both servers play on";
  EXPECT_FALSE(x1->ended()) << "nobody took x1's lease: A keeps it";
  std::unique_ptr<AutoPlayer> x1OnB;
  KillAUntilBSeats(*x1, &x1OnB);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(GamesGoOn({x1OnB.get(), dupOnB.get(), y1.get()}, 1, seconds(60)));

  // A clean stop: B writes what its players still hold, then the store is read.
  b->Signal(SIGTERM);
  ASSERT_EQ(b->Wait(Ms(30000)), 0) << b->Errors();
  // The players read what B sent up to its close before they stop.
  for (AutoPlayer* p : {x1OnB.get(), dupOnB.get(), y1.get()}) {
    EXPECT_TRUE(WaitUntil([&] { return p->closed(); }, seconds(10))) << p->account();
  }
  for (AutoPlayer* p : {x1.get(), dup.get(), y1.get(), dupOnB.get(), x1OnB.get()}) p->Stop();
  auto both = [](const AutoPlayer& first, const AutoPlayer& then) {
    auto games = first.games();
    const auto more = then.games();
    games.insert(games.end(), more.begin(), more.end());
    return games;
  };
  CheckTheStoreAddsUp(
      {{"x1", both(*x1, *x1OnB)}, {"dup", both(*dup, *dupOnB)}, {"y1", y1->games()}});
  std::printf("games seen: x1 %zu+%zu, dup %zu+%zu, y1 %zu; the whole run %.1f s\n",
              x1->games().size(), x1OnB->games().size(), dup->games().size(),
              dupOnB->games().size(), y1->games().size(), SecondsSince(began));
}

}  // namespace
}  // namespace vorlan::server::testing
