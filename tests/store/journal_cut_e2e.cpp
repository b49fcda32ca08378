// The hand journal against the real vorlan-server. Six players over the
// wire, no bots, so the server journals only what the test does: they play
// a game to its last hand and that hand to a cut point; the server is
// killed (SIGKILL) and started again on the same address and store; the six
// come back with their reconnect requests, and the hand goes on from
// exactly the state after the cut: the journal in the store replays to it,
// every report after the restart is the one the rules give from there, and
// the game settles once.
//
// Two moments to kill: once the store holds the cut action's journal row,
// and the moment seat 0 has the action's report. The second holds only if
// no report leaves the server before its journal row is committed.
//
// The cut points: after the deal, after an action drawn mid-hand, and
// before the action that ends the hand; each case on a server and store of
// its own. One seed draws the server's deals and the mid-hand cut; it is
// printed, and VORLAN_CUT_SEED runs a case again.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <thread>

#include "harness.h"
#include "server/hand.h"
#include "server/hand_journal.h"
#include "store_engines.h"
#include "table_model.h"

namespace vorlan::server::testing {
namespace {

constexpr const char* kServerName = "cut";

enum class Kill { kOnceCommitted, kOnReport };
enum class CutPoint { kDeal, kMidHand, kLastBeforeEnd };

uint32_t RunSeed() {
  if (const char* text = std::getenv("VORLAN_CUT_SEED"))
    return static_cast<uint32_t>(std::strtoul(text, nullptr, 10));
  return std::random_device{}();
}

// What the table holds of a hand: whose turn, the play to beat, and each
// seat's place and cards, by card identity, as one text to compare.
std::string Describe(const Hand& h) {
  auto ids = [](Cards cards) {
    for (CardWord& c : cards) c = Identity(c);
    std::sort(cards.begin(), cards.end());
    std::ostringstream out;
    for (CardWord c : cards) out << std::hex << c << ",";
    return out.str();
  };
  std::ostringstream out;
  out << "turn " << h.turn() << " to beat " << int{h.last().size} << "/" << int{h.last().key}
      << " by " << h.last().seat << " [" << ids(h.last().cards) << "]";
  for (int s = 0; s < kSeats; ++s)
    out << " | seat " << s << " place " << h.place(s) << " [" << ids(h.cards(s)) << "]";
  return out.str();
}

// The play the test makes for the seat whose turn it is: the server's bot
// choice, so that the test knows the whole hand in advance.
Cards Choose(const Hand& h) { return ChooseBotPlay(h.cards(h.turn()), h.last()); }

void Apply(Hand& h, const Cards& cards) {
  Action a;
  const Refusal r = cards.empty() ? h.Pass(h.turn(), &a) : h.Play(h.turn(), cards, &a);
  EXPECT_EQ(r, Refusal::kNone);
}

// How many actions the hand takes from here to its end.
int ActionsLeft(Hand h) {
  int n = 0;
  for (; !h.over() && n < 1000; ++n) Apply(h, Choose(h));
  return n;
}

struct CutCase {
  const char* engine;
  Kill kill;
  CutPoint point;
};

std::string CaseLabel(const CutCase& c) {
  const char* kill = c.kill == Kill::kOnceCommitted ? "KilledOnceCommitted" : "KilledOnReport";
  const char* points[] = {"AfterTheDeal", "MidHand", "BeforeTheLastAction"};
  return std::string(kill) + "_" + points[static_cast<int>(c.point)];
}
std::string CaseName(const ::testing::TestParamInfo<CutCase>& info) {
  return CaseLabel(info.param);
}
void PrintTo(const CutCase& c, std::ostream* out) { *out << c.engine << " " << CaseLabel(c); }

class JournalCut : public ::testing::TestWithParam<CutCase> {
 protected:
  void SetUp() override {
    if (const std::string why = EngineSkipReason(GetParam().engine); !why.empty())
      GTEST_SKIP() << why;
    seed = RunSeed();
    std::printf("journal cut: seed %u (VORLAN_CUT_SEED=%u repeats this run)\n", seed, seed);
  }
  void TearDown() override {
    if (HasFailure() && !firstRunErrors.empty())
      std::printf("the killed server's log:\n%s\n", firstRunErrors.c_str());
  }

  // One seed draws the server's deals and the cut.
  void Cut() {
    std::mt19937 draw(seed);
    const uint32_t serverSeed = draw();
    ASSERT_NO_FATAL_FAILURE(NewStore());
    ASSERT_NO_FATAL_FAILURE(StartServer(0, serverSeed));
    table = std::make_unique<ScriptedTable>(options, port, "cut", kProgramSecret);
    table->SeatEveryone();
    for (int hand = 0; hand < 2; ++hand) {
      table->ReadyAndDeal();
      table->PlayHandToEnd();
    }
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NO_FATAL_FAILURE(PlayToCut(draw));
    ASSERT_NO_FATAL_FAILURE(KillAtCut());
    ASSERT_NO_FATAL_FAILURE(CheckJournalAtCut());
    ASSERT_NO_FATAL_FAILURE(StartServer(port, serverSeed + 1));
    ASSERT_NO_FATAL_FAILURE(PlayOutAfterRestart());
    CheckSettledOnce();
  }

  void NewStore() {
    dir = std::make_unique<TempDir>();
    std::string error;
    where = GetParam().engine == std::string("Sqlite") ? (dir->path / "players.db").string()
                                                       : FreshStore("Postgres", &error);
    ASSERT_FALSE(where.empty()) << error;
    options = TestOptions();
    options.serverName = kServerName;
  }

  // The program with the options the table's model checks against, on
  // `listenPort` (0: any).
  void StartServer(uint16_t listenPort, uint32_t serverSeed) {
    ServerProgram::Setup setup;
    setup.args = ProgramArgs(
        *dir,
        {"--name", kServerName, "--admin", "off", "--seed", std::to_string(serverSeed),
         "--turn-seconds", std::to_string(options.turnSeconds), "--grace-ms",
         std::to_string(options.graceMs), "--ready-seconds", std::to_string(options.readySeconds),
         "--idle-seconds", std::to_string(options.idleSeconds)});
    setup.args[1] = "127.0.0.1:" + std::to_string(listenPort);
    setup.args[5] = where;
    setup.env = {"XDG_DATA_HOME=" + dir->path.string(), "XDG_RUNTIME_DIR=" + dir->path.string()};
    server = std::make_unique<ServerProgram>(setup);
    ASSERT_FALSE(server->Started().empty()) << server->Errors();
    port = server->port();
    ASSERT_TRUE(listenPort == 0 || port == listenPort) << "not on the same address again";
  }

  // Deals the game's last hand and plays it to the cut: after action k,
  // the deal being action 0. With kOnReport the server dies as seat 0
  // reads the report of action k (of the deal: the hand's opening report).
  void PlayToCut(std::mt19937& draw) {
    const auto [engine, kill, point] = GetParam();
    auto killNow = [this] { server->Signal(SIGKILL); };
    if (kill == Kill::kOnReport && point == CutPoint::kDeal) table->CutAtNextReport(killNow);
    table->ReadyAndDeal();
    ASSERT_FALSE(HasFatalFailure());
    Deal deal;
    for (int s = 0; s < kSeats; ++s) deal[s] = table->player(s).hand;
    hand.emplace(deal, table->turn());
    const int n = ActionsLeft(*hand);
    ASSERT_GE(n, 3);
    cut = point == CutPoint::kDeal            ? 0
          : point == CutPoint::kLastBeforeEnd ? n - 1
                                              : std::uniform_int_distribution<int>(1, n - 2)(draw);
    std::printf("journal cut: hand %u, cut after action %d of %d\n", table->handNumber(), cut, n);
    for (int k = 1; k <= cut; ++k) {
      const Cards cards = Choose(*hand);
      Apply(*hand, cards);
      if (kill == Kill::kOnReport && k == cut) table->CutAtNextReport(killNow);
      table->Act(cards);
      ASSERT_FALSE(HasFatalFailure()) << "action " << k;
    }
    ASSERT_EQ(table->turn(), hand->turn());
  }

  // Whether the store holds the journal row of action `cut` (the hand's
  // own row for the deal).
  bool CutCommitted(SqlDriver& db) {
    const int64_t number = table->handNumber();
    SqlResult r;
    const SqlStatus status =
        cut == 0 ? db.Run("SELECT COUNT(*) FROM hands WHERE number = $1", {number}, &r)
                 : db.Run(
                       "SELECT COUNT(*) FROM hand_actions a JOIN hands h ON h.id = a.hand"
                       " WHERE h.number = $1 AND a.seq = $2",
                       {number, int64_t{cut}}, &r);
    return status == SqlStatus::Ok && !r.rows.empty() && r.rows[0][0] == "1";
  }

  void KillAtCut() {
    if (GetParam().kill == Kill::kOnceCommitted) {
      std::string error;
      auto db = OpenRaw(where, &error);
      ASSERT_TRUE(db) << error;
      const auto limit = std::chrono::steady_clock::now() + Ms(10000);
      while (!CutCommitted(*db) && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(Ms(2));
      ASSERT_TRUE(CutCommitted(*db)) << "the journal row of action " << cut << " never came";
      server->Signal(SIGKILL);
    }
    ASSERT_TRUE(server->Wait(Ms(10000))) << "the killed server did not end";
    firstRunErrors = server->Errors();
    server.reset();
  }

  // The hands the restarted server will find: the one in play, alone, and
  // its journal replays to the hand right after action `cut`.
  void CheckJournalAtCut() {
    std::string error;
    auto store = PlayerStore::Open(where, &error);
    ASSERT_TRUE(store) << error;
    auto hands = store->JournaledHands(kServerName);
    ASSERT_TRUE(hands);
    std::ostringstream found;
    for (const HandJournal& j : *hands)
      found << " hand " << j.number << " with " << j.entries.size() << " actions;";
    if (hands->empty()) found << " nothing,";
    const std::string expected =
        "hand " + std::to_string(table->handNumber()) + " with " + std::to_string(cut) + " actions";
    const char* why =
        GetParam().kill == Kill::kOnReport
            ? " (seat 0 had read the report: it went out before its journal row was committed)"
            : "";
    ASSERT_EQ(hands->size(), 1u) << "the store's journal holds" << found.str() << " not "
                                 << expected << why;
    const HandJournal& j = hands->front();
    ASSERT_TRUE(j.number == table->handNumber() &&
                j.entries.size() == static_cast<std::size_t>(cut))
        << "the store's journal holds" << found.str() << " not " << expected << why;
    auto replayed = Replay(j, &error);
    ASSERT_TRUE(replayed) << error;
    EXPECT_EQ(Describe(replayed->hand), Describe(*hand));
    handId = j.id;
  }

  // Everyone comes back to the restarted server and the hand plays out,
  // each report checked against the model, and ends the game.
  void PlayOutAfterRestart() {
    table->ServerRestarted(port);
    for (int s = 0; s < kSeats; ++s) table->Reconnect(s);
    ASSERT_FALSE(HasFailure()) << server->Errors();
    // The first report that does not come or differs ends the hand: the
    // restarted server is not where the hand was.
    for (int k = cut + 1; !table->handOver() && !hand->over(); ++k) {
      const Cards cards = Choose(*hand);
      Apply(*hand, cards);
      table->Act(cards);
      ASSERT_FALSE(HasFailure()) << "action " << k << " after the restart: " << server->Errors();
    }
    table->CheckHandResults();
    EXPECT_EQ(table->handsPlayed(), 3);
    EXPECT_NE(server->Errors().find("resumed hand"), std::string::npos) << server->Errors();
  }

  // Stopped, the store holds the game settled once: each account's gold is
  // what the table announced and the sum of its ledger, the hand's
  // settlement is there once, and the journal is empty.
  void CheckSettledOnce() {
    server->Signal(SIGTERM);
    const std::optional<int> status = server->Wait(Ms(20000));
    ASSERT_TRUE(status) << "the stopped server did not end";
    EXPECT_EQ(*status, 0) << server->Errors();
    std::string error;
    auto store = PlayerStore::Open(where, &error);
    ASSERT_TRUE(store) << error;
    for (int s = 0; s < kSeats; ++s) {
      auto account = store->Find(table->player(s).account);
      ASSERT_TRUE(account);
      EXPECT_EQ(account->gold, table->goldAfterGame()[s]) << "seat " << s;
    }
    EXPECT_TRUE(store->Audit().empty()) << "gold that is not the sum of its ledger";
    EXPECT_TRUE(store->JournaledHands(kServerName)->empty());
    auto raw = OpenRaw(where, &error);
    ASSERT_TRUE(raw) << error;
    EXPECT_EQ(Count(*raw, "SELECT COUNT(*) FROM settlements WHERE kind = 'game'"), 1);
    EXPECT_EQ(Count(*raw, "SELECT COUNT(*) FROM ledger WHERE settlement = $1", {handId}), kSeats);
    EXPECT_EQ(Count(*raw,
                    "SELECT (SELECT COUNT(*) FROM hands) + (SELECT COUNT(*) FROM hand_seats)"
                    " + (SELECT COUNT(*) FROM hand_actions)"),
              0)
        << "journal rows left";
  }

  static int64_t Count(SqlDriver& db, const char* sql, const std::vector<SqlValue>& params = {}) {
    SqlResult r;
    if (db.Run(sql, params, &r) != SqlStatus::Ok || r.rows.empty()) return -1;
    return std::stoll(r.rows[0][0]);
  }

  uint32_t seed = 0;
  std::unique_ptr<TempDir> dir;
  std::string where;
  ServerOptions options;
  std::unique_ptr<ServerProgram> server;
  uint16_t port = 0;
  std::unique_ptr<ScriptedTable> table;
  std::optional<Hand> hand;  // the test's own copy of the hand, fed what it plays
  int cut = 0;
  std::string handId;
  std::string firstRunErrors;
};

TEST_P(JournalCut, TheHandResumesRightAfterTheCut) { Cut(); }

// Every cut point on SQLite; the mid-hand one on PostgreSQL, whose
// cluster each test process starts once.
INSTANTIATE_TEST_SUITE_P(
    Sqlite, JournalCut,
    ::testing::Values(CutCase{"Sqlite", Kill::kOnceCommitted, CutPoint::kDeal},
                      CutCase{"Sqlite", Kill::kOnceCommitted, CutPoint::kMidHand},
                      CutCase{"Sqlite", Kill::kOnceCommitted, CutPoint::kLastBeforeEnd},
                      CutCase{"Sqlite", Kill::kOnReport, CutPoint::kDeal},
                      CutCase{"Sqlite", Kill::kOnReport, CutPoint::kMidHand},
                      CutCase{"Sqlite", Kill::kOnReport, CutPoint::kLastBeforeEnd}),
    CaseName);
INSTANTIATE_TEST_SUITE_P(
    Postgres, JournalCut,
    ::testing::Values(CutCase{"Postgres", Kill::kOnceCommitted, CutPoint::kMidHand},
                      CutCase{"Postgres", Kill::kOnReport, CutPoint::kMidHand}),
    CaseName);

}  // namespace
}  // namespace vorlan::server::testing
